// A process that takes the device lock for the cross-process tests.
//
//   signin_lock_worker cycle DIR LOG GO_FD ITERATIONS HOLD_MS TIMEOUT_MS
//     takes and releases the lock ITERATIONS times, appending "enter PID" and "leave PID" to LOG
//     around a hold of HOLD_MS; prints "acquired MS" or "busy MS" (the wait) for each attempt and
//     stops at the first failure.
//   signin_lock_worker raise DIR LOG GO_FD ITERATIONS
//     under the lock, raises the sign-out marker and appends the value read back to LOG.
//
// Each worker first reads one byte from GO_FD, so that the test can start them together.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/marker.hpp>

namespace {

using namespace orvel::signin;

// One write per line with O_APPEND, so lines of different processes never mix.
void append_line(const char* log, const std::string& line) {
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) std::_Exit(5);
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(5);
  ::close(fd);
}

void wait_for_go(int fd) {
  char byte = 0;
  while (::read(fd, &byte, 1) < 0) {
  }
  ::close(fd);
}

int cycle(const char* dir, const char* log, long iterations, long hold_ms, long timeout_ms) {
  const std::string pid = std::to_string(::getpid());
  for (long i = 0; i < iterations; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto lock = acquire_device_lock(dir, std::chrono::milliseconds(timeout_ms));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    if (!lock) {
      std::printf("%s %lld\n", lock.error().kind == LockError::Kind::Busy ? "busy" : "io",
                  static_cast<long long>(waited));
      return 3;
    }
    std::printf("acquired %lld\n", static_cast<long long>(waited));
    append_line(log, "enter " + pid);
    if (hold_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    append_line(log, "leave " + pid);
  }
  return 0;
}

int raise_marker(const char* dir, const char* log, long iterations) {
  for (long i = 0; i < iterations; ++i) {
    auto lock = acquire_device_lock(dir, std::chrono::seconds(60));
    if (!lock) return 3;
    write_signed_out_marker(dir);
    append_line(log, std::to_string(read_signed_out_at(dir)));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  const std::string_view mode = argv[1];
  wait_for_go(std::atoi(argv[4]));
  const long iterations = std::atol(argv[5]);
  if (mode == "cycle" && argc == 8) {
    return cycle(argv[2], argv[3], iterations, std::atol(argv[6]), std::atol(argv[7]));
  }
  if (mode == "raise") return raise_marker(argv[2], argv[3], iterations);
  return 2;
}
