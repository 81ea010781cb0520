#include "orvel/platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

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
  EXPECT_EQ(read_file(path).value(), "first");

  const auto no_dir = create_new_file(dir.path() / "missing" / "f", "x");
  ASSERT_FALSE(no_dir.has_value());
  EXPECT_EQ(no_dir.error(), CreateNewError::Other);
}

TEST(Files, WriteReplacesAndReadReportsMissing) {
  test::ScratchDir dir;
  const auto path = dir.path() / "signed-out-at";
  ASSERT_TRUE(write_file(path, "a longer first content").has_value());
  ASSERT_TRUE(write_file(path, "short").has_value());
  EXPECT_EQ(read_file(path).value(), "short");
  const std::string binary("\0\xFF\n", 3);
  ASSERT_TRUE(write_file(path, binary).has_value());
  EXPECT_EQ(read_file(path).value(), binary);

  const auto missing = read_file(dir.path() / "absent");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(write_file(dir.path() / "missing" / "f", "x").has_value());
}

TEST(Files, LastWriteTimeKeepsNanoseconds) {
  test::ScratchDir dir;
  const auto path = dir.path() / "f";
  ASSERT_TRUE(write_file(path, "x").has_value());
  const timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto when = platform::last_write_time(path);
  ASSERT_TRUE(when.has_value());
  EXPECT_EQ(when->time_since_epoch(), std::chrono::nanoseconds(1'700'000'000'123'456'789));
  EXPECT_EQ(platform::last_write_time(dir.path() / "absent").error(),
            std::errc::no_such_file_or_directory);
}

TEST(Clock, WallClockCountsFrom1601InHundredNanoseconds) {
  const auto ticks_of = [](std::chrono::system_clock::time_point t) {
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() /
               100) +
           FILETIME_TICKS_TO_UNIX_EPOCH;
  };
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
