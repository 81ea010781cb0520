// The device lock across processes, with the worker executable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <vector>

#include <orvel/signin/device_lock.hpp>

#include "test_support.hpp"

extern char** environ;

namespace orvel::signin {
namespace {

using namespace std::chrono_literals;

struct Worker {
  pid_t pid;
  std::filesystem::path out;  // its standard output
};

// Starts workers that all wait for one byte on a shared pipe, then lets them go together.
class Workers {
 public:
  explicit Workers(const std::filesystem::path& dir) : dir_(dir) {
    if (::pipe(go_) != 0) throw std::runtime_error("pipe");
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    close_go();
    for (const Worker& w : workers_) ::waitpid(w.pid, nullptr, 0);
  }

  void start(std::vector<std::string> args) {
    const auto out = dir_ / ("worker-" + std::to_string(workers_.size()) + ".out");
    args.insert(args.begin() + 3, std::to_string(go_[0]));
    args.insert(args.begin(), SIGNIN_LOCK_WORKER);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, go_[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, SIGNIN_LOCK_WORKER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("posix_spawn");
    workers_.push_back({pid, out});
  }

  void go() {
    const std::string bytes(workers_.size(), 'g');
    ASSERT_EQ(::write(go_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close_go();
  }

  // Exit codes in start order.
  std::vector<int> wait() {
    std::vector<int> codes;
    for (const Worker& w : workers_) {
      int status = 0;
      ::waitpid(w.pid, &status, 0);
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    workers_waited_ = workers_;
    workers_.clear();
    return codes;
  }

  // The lines each worker printed, in start order.
  std::vector<std::string> outputs() const {
    std::vector<std::string> result;
    for (const Worker& w : workers_waited_) result.push_back(test::read_text(w.out));
    return result;
  }

 private:
  void close_go() {
    for (int& fd : go_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

  std::filesystem::path dir_;
  int go_[2] = {-1, -1};
  std::vector<Worker> workers_;
  std::vector<Worker> workers_waited_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "enter P" and "leave P" must alternate with matching pids; returns the number of pairs.
std::size_t expect_alternation(const std::filesystem::path& log) {
  const auto lines = lines_of(test::read_text(log));
  EXPECT_EQ(lines.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    EXPECT_EQ(lines[i].rfind("enter ", 0), 0u) << "line " << i << ": " << lines[i];
    EXPECT_EQ(lines[i + 1], "leave " + lines[i].substr(6)) << "line " << i + 1;
    if (testing::Test::HasFailure()) break;
  }
  return lines.size() / 2;
}

std::string str(long n) {
  return std::to_string(n);
}

class LockProcesses : public testing::Test {
 protected:
  std::filesystem::path state() const { return tmp_.path() / "state"; }
  std::filesystem::path log() const { return tmp_.path() / "log"; }
  test::ScratchDir tmp_;
};

TEST_F(LockProcesses, EightyProcessesTakeTurns) {
  constexpr int PROCESSES = 80;
  constexpr int ROUNDS = 5;
  Workers workers(tmp_.path());
  for (int i = 0; i < PROCESSES; ++i) {
    workers.start({"cycle", state(), log(), str(ROUNDS), "0", "60000"});
  }
  workers.go();
  for (int code : workers.wait()) EXPECT_EQ(code, 0);
  EXPECT_EQ(expect_alternation(log()), std::size_t{PROCESSES * ROUNDS});
  EXPECT_FALSE(std::filesystem::exists(state() / "device.lock"));
}

TEST_F(LockProcesses, LongHoldersMakeTheOthersBusyAtTheTimeOut) {
  constexpr int PROCESSES = 10;
  Workers workers(tmp_.path());
  for (int i = 0; i < PROCESSES; ++i) {
    workers.start({"cycle", state(), log(), "1", "1000", str(DEVICE_LOCK_TIMEOUT.count())});
  }
  workers.go();
  workers.wait();
  int acquired = 0;
  int busy = 0;
  for (const std::string& out : workers.outputs()) {
    std::istringstream in(out);
    std::string result;
    long waited_ms = -1;
    in >> result >> waited_ms;
    if (result == "acquired") {
      ++acquired;
    } else {
      ASSERT_EQ(result, "busy") << out;
      ++busy;
      // Never before the time-out; after it by one poll plus scheduling slack at most.
      EXPECT_GE(waited_ms, DEVICE_LOCK_TIMEOUT.count());
      EXPECT_LE(waited_ms, (DEVICE_LOCK_TIMEOUT + DEVICE_LOCK_POLL + 1500ms).count());
    }
  }
  // Ten seconds of holding cannot fit into the three-second wait.
  EXPECT_GE(acquired, 1);
  EXPECT_GE(busy, PROCESSES - 5);
  EXPECT_EQ(expect_alternation(log()), static_cast<std::size_t>(acquired));
}

TEST_F(LockProcesses, WaitersFacingOneStaleFileHoldOneAtATime) {
  constexpr int PROCESSES = 8;
  constexpr int REPEATS = 5;
  for (int repeat = 0; repeat < REPEATS; ++repeat) {
    std::filesystem::create_directories(state());
    test::write_text(state() / "device.lock", "4242\n");
    test::set_age(state() / "device.lock", 21s);
    Workers workers(tmp_.path());
    for (int i = 0; i < PROCESSES; ++i) {
      workers.start({"cycle", state(), log(), "1", "30", "20000"});
    }
    workers.go();
    for (int code : workers.wait()) EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(expect_alternation(log()), std::size_t{PROCESSES * REPEATS});
}

TEST_F(LockProcesses, MarkerRisesStrictlyAcrossProcesses) {
  Workers workers(tmp_.path());
  workers.start({"raise", state(), log(), "500"});
  workers.start({"raise", state(), log(), "500"});
  workers.go();
  for (int code : workers.wait()) EXPECT_EQ(code, 0);
  const auto lines = lines_of(test::read_text(log()));
  ASSERT_EQ(lines.size(), 1000u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_LT(std::stoll(lines[i - 1]), std::stoll(lines[i])) << "line " << i;
  }
}

}  // namespace
}  // namespace orvel::signin
