/*
 * Runs the file helpers and the clock against real files in a scratch directory. The file tests
 * pin down which error each refusal gives, what is left on disk afterwards, and that reads stay
 * within a byte limit. Two tests set process-wide state: alarms bound calls that could hang, and a
 * seccomp filter is installed in a death test's child so that it cannot outlive that test.
 */
#include "orvel/platform/files.hpp"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "../common/test_env.hpp"
#include "orvel/platform/clock.hpp"

namespace orvel::platform {
namespace {

TEST(Files, CreateNewOnlyWhenAbsent) {
  test::ScratchDir dir;
  const auto path = dir.path() / "device.lock";
  ASSERT_TRUE(create_new_file(path, "first").has_value());
  const auto again = create_new_file(path, "second");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), CreateNewError::Exists);
  // The refused call must leave the first content in place; an open that truncated before it
  // noticed the file would leave it empty or holding "second".
  EXPECT_EQ(read_file(path, 64).value(), "first");

  // A missing parent is not the same as a name already taken: callers that treat Exists as
  // "somebody was first" must get Other here.
  const auto no_dir = create_new_file(dir.path() / "missing" / "f", "x");
  ASSERT_FALSE(no_dir.has_value());
  EXPECT_EQ(no_dir.error(), CreateNewError::Other);
}

TEST(Files, WriteReplacesAndReadReportsMissing) {
  test::ScratchDir dir;
  const auto path = dir.path() / "signed-out-at";
  ASSERT_TRUE(write_file(path, "a longer first content").has_value());
  // The second text is shorter on purpose: overwriting without truncating would read back as
  // "shortger first content".
  ASSERT_TRUE(write_file(path, "short").has_value());
  EXPECT_EQ(read_file(path, 64).value(), "short");
  // The explicit length keeps the leading NUL, where a plain literal would give an empty string.
  // The round trip shows that length, not a terminator, decides what is written.
  const std::string binary("\0\xFF\n", 3);
  ASSERT_TRUE(write_file(path, binary).has_value());
  EXPECT_EQ(read_file(path, 64).value(), binary);

  const auto missing = read_file(dir.path() / "absent", 64);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(write_file(dir.path() / "missing" / "f", "x").has_value());
}

// Files in a directory another user can reach: no entry at the name is followed, opened in a way
// that can block, or read without bound.
TEST(Files, OnlyRegularFilesAreReadOrWritten) {
  test::ScratchDir dir;
  const auto victim = dir.path() / "victim";
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"link to a file", [&](const auto& p) { std::filesystem::create_symlink(victim, p); }},
      {"link to a missing file",
       [&](const auto& p) { std::filesystem::create_symlink(dir.path() / "none", p); }},
      {"FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to an endless device",
       [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"directory", [](const auto& p) { std::filesystem::create_directory(p); }},
  };
  ::alarm(30);  // a blocking open ends the run instead of hanging it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written afresh for each case, so that damage done by one case cannot show up as a failure of
    // the next.
    test::write_text(victim, "secret\n");
    const auto path = dir.path() / "signed-out-at";
    c.make(path);
    EXPECT_FALSE(read_file(path, 4096).has_value());
    EXPECT_FALSE(write_file(path, "1\n").has_value());
    EXPECT_EQ(test::read_text(victim), "secret\n");
    // Writing through the dangling link would create its target, which the check on victim alone
    // would not show.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none"));
    EXPECT_FALSE(create_new_file(path, "1\n").has_value());
    // Removes the link itself and not its target, which frees the name for the next case.
    std::filesystem::remove(path);
  }
  ::alarm(0);

  const auto file = dir.path() / "long";
  test::write_text(file, std::string(4096, ' '));
  // The limit is inclusive: 4096 bytes pass with a limit of 4096, and 4097 give an error rather
  // than a shortened result.
  EXPECT_EQ(read_file(file, 4096).value().size(), 4096u);
  test::write_text(file, std::string(4097, ' '));
  EXPECT_EQ(read_file(file, 4096).error(), std::errc::file_too_large);

  // Files it creates are the user's alone.
  const auto made = dir.path() / "made";
  ASSERT_TRUE(write_file(made, "x").has_value());
  EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms(0600));
}

// Under a filter that makes every write to a file return 0, as a stuck device can.
bool make_file_writes_return_zero() {
  // Jump counts are relative to the next instruction. Another architecture falls to the first
  // ALLOW; a call other than write jumps 3 ahead to the last ALLOW. Descriptors 0 to 2 also go
  // there, so the child can still report on its standard streams, while a write to descriptor 3 or
  // above returns 0.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),  // the call returns 0
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without no_new_privs the kernel refuses a filter from an unprivileged process, so this order
  // matters. An installed filter cannot be taken off again.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(Files, WriteThatMakesNoProgressFails) {
  test::ScratchDir dir;
  const auto path = dir.path() / "f";
  // Exit code 3 means the filter could not be installed, 1 that a write claimed success, and 0
  // that both calls failed as they must. A loop that retries on 0 is ended by the alarm, which is
  // a signal and so no match for ExitedWithCode(0).
  EXPECT_EXIT(
      {
        ::alarm(10);  // the old loop spun here for ever
        if (!make_file_writes_return_zero()) std::_Exit(3);
        const bool wrote = write_file(path, "1\n").has_value();
        const bool created = create_new_file(dir.path() / "g", "1\n").has_value();
        std::_Exit(wrote || created ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Files, LastWriteTimeKeepsNanoseconds) {
  test::ScratchDir dir;
  const auto path = dir.path() / "f";
  ASSERT_TRUE(write_file(path, "x").has_value());
  // The entries are access time and modification time, in that order; the second is the one read
  // back.
  const timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto when = platform::last_write_time(path);
  ASSERT_TRUE(when.has_value());
  // A conversion through microseconds would end in 456'000 instead of 456'789.
  EXPECT_EQ(when->time_since_epoch(), std::chrono::nanoseconds(1'700'000'000'123'456'789));
  EXPECT_EQ(platform::last_write_time(dir.path() / "absent").error(),
            std::errc::no_such_file_or_directory);
}

TEST(Clock, WallClockCountsFrom1601InHundredNanoseconds) {
  // One second after the Unix epoch is 1'000'000'000 ns, so 10'000'000 ticks plus the offset
  // constant.
  const auto ticks_of = [](std::chrono::system_clock::time_point t) {
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() /
               100) +
           FILETIME_TICKS_TO_UNIX_EPOCH;
  };
  // The reading is bracketed by two others of the system clock, so no tolerance has to be guessed.
  const std::uint64_t before = ticks_of(std::chrono::system_clock::now());
  const std::uint64_t now = wall_clock_filetime();
  const std::uint64_t after = ticks_of(std::chrono::system_clock::now());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  const auto m1 = monotonic_now();
  EXPECT_LE(m1, monotonic_now());
}

}  // namespace
}  // namespace orvel::platform
