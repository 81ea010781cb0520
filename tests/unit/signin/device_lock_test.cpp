#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <orvel/signin/device_lock.hpp>

#include "test_support.hpp"

namespace orvel::signin {
namespace {

using namespace std::chrono_literals;

class DeviceLockTest : public testing::Test {
 protected:
  std::filesystem::path dir() const { return tmp_.path() / "nested" / "state"; }
  std::filesystem::path lock_file() const { return dir() / "device.lock"; }
  void foreign_lock(std::chrono::nanoseconds age) {
    std::filesystem::create_directories(dir());
    test::write_text(lock_file(), "99999\n");
    test::set_age(lock_file(), age);
  }

  test::ScratchDir tmp_;
};

TEST_F(DeviceLockTest, HoldsTheFileWithThePidUntilReleased) {
  auto lock = acquire_device_lock(dir(), DEVICE_LOCK_TIMEOUT);
  ASSERT_TRUE(lock) << lock.error().message;
  EXPECT_TRUE(lock->held());
  EXPECT_EQ(lock->path(), lock_file());
  EXPECT_EQ(test::read_text(lock_file()), std::to_string(::getpid()) + "\n");

  release_device_lock(*lock);
  EXPECT_FALSE(lock->held());
  EXPECT_FALSE(std::filesystem::exists(lock_file()));

  // A second release does nothing, even to a lock file that stands there again.
  test::write_text(lock_file(), "1\n");
  release_device_lock(*lock);
  EXPECT_TRUE(std::filesystem::exists(lock_file()));
}

TEST_F(DeviceLockTest, DroppingTheGuardReleasesOnce) {
  {
    auto lock = acquire_device_lock(dir(), 0ms);
    ASSERT_TRUE(lock);
    DeviceLock moved = std::move(*lock);
    EXPECT_FALSE(lock->held());
    EXPECT_TRUE(moved.held());
    lock = std::unexpected(LockError{LockError::Kind::Busy, {}});  // the moved-from one goes
    EXPECT_TRUE(std::filesystem::exists(lock_file()));
  }
  EXPECT_FALSE(std::filesystem::exists(lock_file()));
}

TEST_F(DeviceLockTest, SecondHolderIsBusy) {
  auto first = acquire_device_lock(dir(), 0ms);
  ASSERT_TRUE(first);
  auto second = acquire_device_lock(dir(), 100ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, LockError::Kind::Busy);
  EXPECT_TRUE(std::filesystem::exists(lock_file()));
}

TEST_F(DeviceLockTest, StaleFileIsTakenAtTheFirstAttempt) {
  foreign_lock(21s);
  auto lock = acquire_device_lock(dir(), 0ms);
  ASSERT_TRUE(lock);
  EXPECT_EQ(test::read_text(lock_file()), std::to_string(::getpid()) + "\n");
}

TEST_F(DeviceLockTest, FreshOrFutureFileIsNotStale) {
  for (auto age : {std::chrono::nanoseconds(19s), std::chrono::nanoseconds(0s),
                   std::chrono::nanoseconds(-1h)}) {
    foreign_lock(age);
    auto lock = acquire_device_lock(dir(), age < 0s ? 100ms : 0ms);
    ASSERT_FALSE(lock) << age.count();
    EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
    EXPECT_EQ(test::read_text(lock_file()), "99999\n");
  }
}

TEST(DeviceLockAge, StaleOnlyPastTwentySeconds) {
  using Ticks = LockAgeTicks;
  const Ticks twenty = std::chrono::duration_cast<Ticks>(DEVICE_LOCK_STALE_AFTER);
  struct Case {
    Ticks age;
    bool stale;
  };
  const Case cases[] = {
      {twenty, false},
      {twenty + Ticks(1), true},
      {twenty - Ticks(1), false},
      {Ticks(0), false},
      {Ticks(-1), false},  // written in the future
      {std::chrono::duration_cast<Ticks>(-1h), false},
      {Ticks::min(), false},
      {Ticks::max(), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device_lock_is_stale(c.age), c.stale) << c.age.count();
  }
}

// A stale lock that cannot be removed (here a non-empty directory of that name) is waited for
// like a live one: Busy at the time-out, with the pause between attempts.
TEST_F(DeviceLockTest, StaleLockThatCannotBeRemovedEndsBusyAtTheTimeOut) {
  for (auto timeout : {0ms, 120ms}) {
    SCOPED_TRACE(timeout.count());
    std::filesystem::create_directories(lock_file() / "inside");
    test::set_age(lock_file(), 21s);
    EXPECT_EXIT(
        {
          ::alarm(10);  // a retry without the pause never ends
          const auto start = std::chrono::steady_clock::now();
          auto lock = acquire_device_lock(dir(), timeout);
          const auto took = std::chrono::steady_clock::now() - start;
          if (lock || lock.error().kind != LockError::Kind::Busy) std::_Exit(1);
          if (took < timeout || took > timeout + 2s) std::_Exit(2);
          std::_Exit(std::filesystem::is_directory(lock_file() / "inside") ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
  }
}

// A full file system lets the file be created but not written: the lock is held all the same.
TEST_F(DeviceLockTest, PidThatCannotBeWrittenStillHoldsTheLock) {
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit no_bytes{};
        ::getrlimit(RLIMIT_FSIZE, &no_bytes);
        no_bytes.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &no_bytes);
        auto lock = acquire_device_lock(dir(), 0ms);
        if (!lock) std::_Exit(1);
        if (!lock->held() || std::filesystem::file_size(lock_file()) != 0) std::_Exit(2);
        release_device_lock(*lock);
        std::_Exit(std::filesystem::exists(lock_file()) ? 3 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(DeviceLockTest, DirectoryThatCannotBeMadeIsIo) {
  test::write_text(tmp_.path() / "nested", "a file");
  auto lock = acquire_device_lock(dir(), DEVICE_LOCK_TIMEOUT);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::Io);
  EXPECT_FALSE(lock.error().message.empty());
}

// A holder that kept the lock past the stale age has lost it; its late release must not free
// the lock of the process that took over.
TEST_F(DeviceLockTest, LateReleaseLeavesTheSuccessorsLock) {
  auto slow = acquire_device_lock(dir(), 0ms);
  ASSERT_TRUE(slow);
  test::set_age(lock_file(), 25s);
  auto next = acquire_device_lock(dir(), 0ms);
  ASSERT_TRUE(next);

  release_device_lock(*slow);
  EXPECT_TRUE(std::filesystem::exists(lock_file()));
  auto third = acquire_device_lock(dir(), 0ms);
  EXPECT_FALSE(third);

  release_device_lock(*next);
  EXPECT_FALSE(std::filesystem::exists(lock_file()));
}

}  // namespace
}  // namespace orvel::signin
