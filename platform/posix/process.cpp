#include "orvel/platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "process_arguments.hpp"
#include "unique_fd.hpp"

extern char** environ;

namespace orvel::platform {
namespace {

using posix::UniqueFd;

std::error_code errno_code(int e) {
  return {e, std::generic_category()};
}

struct Pipe {
  UniqueFd read, write;
};

std::expected<Pipe, std::error_code> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_code(errno));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Everything posix_spawnp needs, prepared up front so that starting the child allocates nothing
// (spawn_detached starts it from a forked copy of a possibly multi-threaded process).
class Launch {
 public:
  // `out_fd` / `err_fd`: write ends for captured streams, or -1.
  Launch(const ProcessSpec& spec, int out_fd, int err_fd) {
    strings_.reserve(spec.args.size() + 1);
    strings_.push_back(spec.program);
    strings_.insert(strings_.end(), spec.args.begin(), spec.args.end());
    for (std::string& s : strings_) argv_.push_back(s.data());
    argv_.push_back(nullptr);

    note(::posix_spawn_file_actions_init(&actions_));
    note(::posix_spawnattr_init(&attr_));
    // The child starts with the default signal handling, whatever this process has changed.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    note(::posix_spawnattr_setsigmask(&attr_, &none));
    note(::posix_spawnattr_setsigdefault(&attr_, &all));
    note(::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    note(redirect(STDIN_FILENO, spec.stdin_mode == Stdio::Inherit ? Stdio::Inherit : Stdio::Null,
                  -1));
    note(redirect(STDOUT_FILENO, spec.stdout_mode, out_fd));
    note(redirect(STDERR_FILENO, spec.stderr_mode, err_fd));
    // Descriptors that other code opened without O_CLOEXEC stay out of the child too.
    note(::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;
  ~Launch() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }

  // 0, or the error number of the first set-up step that failed.
  [[nodiscard]] int setup_error() const { return setup_error_; }

  // Looks the program up through PATH unless it holds a slash; returns 0 or an error number.
  int spawn(pid_t* pid) const {
    return ::posix_spawnp(pid, argv_[0], &actions_, &attr_, argv_.data(), environ);
  }

 private:
  void note(int rc) {
    if (setup_error_ == 0) setup_error_ = rc;
  }

  int redirect(int target, Stdio mode, int pipe_end) {
    if (mode == Stdio::Capture && pipe_end >= 0) {
      return ::posix_spawn_file_actions_adddup2(&actions_, pipe_end, target);
    }
    if (mode == Stdio::Inherit) return 0;
    const int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    return ::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", flags, 0);
  }

  std::vector<std::string> strings_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
  int setup_error_ = 0;
};

// A started child that is reaped at the latest when its owner goes out of scope.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) (void)wait();
  }

  void adopt(pid_t pid) { pid_ = pid; }

  // The raw wait status.
  std::expected<int, std::error_code> wait() {
    int status = 0;
    pid_t rc;
    do {
      rc = ::waitpid(pid_, &status, 0);
    } while (rc < 0 && errno == EINTR);
    pid_ = -1;
    if (rc < 0) return std::unexpected(errno_code(errno));
    return status;
  }

 private:
  pid_t pid_ = -1;
};

struct Sink {
  UniqueFd* fd;
  std::string* text;
};

// Reads both streams to their end as data arrives, so a child filling one pipe while this
// process waits on the other cannot stall either side.
std::expected<void, std::error_code> drain(std::array<Sink, 2> sinks) {
  char buffer[65536];
  for (;;) {
    std::array<pollfd, 2> fds{};
    std::array<Sink*, 2> owners{};
    nfds_t count = 0;
    for (Sink& sink : sinks) {
      if (!sink.fd->valid()) continue;
      fds[count] = {sink.fd->get(), POLLIN, 0};
      owners[count++] = &sink;
    }
    if (count == 0) return {};
    if (::poll(fds.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_code(errno));
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        owners[i]->text->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        owners[i]->fd->reset();
      } else if (errno != EINTR && errno != EAGAIN) {
        return std::unexpected(errno_code(errno));
      }
    }
  }
}

}  // namespace

std::expected<ProcessResult, std::error_code> run_and_wait(const ProcessSpec& spec) {
  if (auto checked = check_process_arguments(spec); !checked)
    return std::unexpected(checked.error());
  Child child;  // declared first: reaped only after the pipes below are closed
  Pipe out, err;
  for (auto [mode, pipe] : {std::pair{spec.stdout_mode, &out}, std::pair{spec.stderr_mode, &err}}) {
    if (mode != Stdio::Capture) continue;
    auto made = make_pipe();
    if (!made) return std::unexpected(made.error());
    *pipe = std::move(*made);
  }
  const Launch launch(spec, out.write.get(), err.write.get());
  if (launch.setup_error() != 0) return std::unexpected(errno_code(launch.setup_error()));
  pid_t pid = 0;
  if (const int rc = launch.spawn(&pid); rc != 0) return std::unexpected(errno_code(rc));
  child.adopt(pid);
  out.write.reset();
  err.write.reset();

  ProcessResult result;
  const auto drained = drain({Sink{&out.read, &result.out}, Sink{&err.read, &result.err}});
  // A child still writing after a failed read gets EPIPE instead of blocking the wait.
  out.read.reset();
  err.read.reset();
  const auto status = child.wait();
  if (!drained) return std::unexpected(drained.error());
  if (!status) return std::unexpected(status.error());
  if (WIFEXITED(*status)) result.exit_code = WEXITSTATUS(*status);
  return result;
}

std::expected<void, std::error_code> spawn_detached(const ProcessSpec& spec) {
  // Double fork: the intermediate child starts the program and exits at once, so the program is
  // adopted by init and this process has nothing left to reap.
  if (auto checked = check_process_arguments(spec); !checked) return checked;
  const Launch launch(spec, -1, -1);
  if (launch.setup_error() != 0) return std::unexpected(errno_code(launch.setup_error()));
  auto report = make_pipe();
  if (!report) return std::unexpected(report.error());

  Child intermediate;
  const pid_t pid = ::_Fork();  // async-signal-safe: runs no fork handlers in the child
  if (pid < 0) return std::unexpected(errno_code(errno));
  if (pid == 0) {
    pid_t grandchild = 0;
    const int rc = launch.spawn(&grandchild);
    if (::write(report->write.get(), &rc, sizeof rc) != sizeof rc) ::_exit(1);
    ::_exit(0);
  }
  intermediate.adopt(pid);
  report->write.reset();
  const auto waited = intermediate.wait();
  if (!waited) return std::unexpected(waited.error());

  int rc = 0;
  ssize_t n;
  do {
    n = ::read(report->read.get(), &rc, sizeof rc);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(sizeof rc)) return std::unexpected(errno_code(ECHILD));
  if (rc != 0) return std::unexpected(errno_code(rc));
  return {};
}

std::expected<std::filesystem::path, std::error_code> own_executable_path() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(ec);
  return path;
}

unsigned long current_process_id() {
  return static_cast<unsigned long>(::getpid());
}

}  // namespace orvel::platform
