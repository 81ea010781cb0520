#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <limits>

#include <orvel/signin/marker.hpp>
#include <orvel/signin/time.hpp>

#include "test_support.hpp"

namespace orvel::signin {
namespace {

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();

struct ContentCase {
  std::string_view content;
  std::int64_t value;
};

// Read through the file, as the watchers read it.
TEST(Marker, ReadsContent) {
  const ContentCase cases[] = {
      {"  42\n", 42},
      {"+42", 42},
      {"-42", -42},
      {"0042", 42},
      {"", 0},
      {"\n", 0},
      {"42a", 0},
      {"4 2", 0},
      {"+", 0},
      {"-", 0},
      {"+-42", 0},
      {"0x2a", 0},
      {"9223372036854775807", MAX},
      {"9223372036854775808", 0},
      {"-9223372036854775808\n", MIN},
      {"-9223372036854775809", 0},
      {"99999999999999999999999", 0},
      {"\xc2\xa0"
       "42\xe3\x80\x80",
       42},  // U+00A0 and U+3000 are White_Space
      {"\x0b"
       "42\x0c\r",
       42},
      {"\xe2\x80\x8b"
       "42",
       0},  // U+200B is not White_Space
      {"\xff"
       "42",
       0},  // not UTF-8
      {"42\n43\n", 0},
  };
  test::ScratchDir dir;
  for (const ContentCase& c : cases) {
    test::write_text(dir.path() / "signed-out-at", c.content);
    EXPECT_EQ(read_signed_out_at(dir.path()), c.value) << '"' << c.content << '"';
  }
}

TEST(Marker, MissingOrUnreadableReadsZero) {
  test::ScratchDir dir;
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  EXPECT_EQ(read_signed_out_at(dir.path() / "absent"), 0);
  std::filesystem::create_directory(dir.path() / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
}

// Nothing but a regular file of at most 4 KiB is a marker. The writer neither blocks (it runs
// holding the device lock) nor writes through a link, and leaves such an entry as it is.
TEST(Marker, EntryThatIsNoSmallRegularFileReadsZeroAndIsNotWrittenThrough) {
  test::ScratchDir dir;
  const auto marker = dir.path() / "signed-out-at";
  const auto victim = dir.path() / "victim";
  struct Case {
    const char* what;
    std::function<void()> make;
    bool replaced;  // the writer puts a fresh marker in its place
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0); }, false},
      {"link to the zero device", [&] { std::filesystem::create_symlink("/dev/zero", marker); },
       false},
      {"link to a file holding a number", [&] { std::filesystem::create_symlink(victim, marker); },
       false},
      {"link to a missing file",
       [&] { std::filesystem::create_symlink(dir.path() / "none", marker); }, false},
      {"4 KiB and one byte", [&] { test::write_text(marker, std::string(4095, ' ') + "42"); },
       true},
  };
  ::alarm(30);  // a blocking open ends the run instead of hanging it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_text(victim, "42\n");
    c.make();
    EXPECT_EQ(read_signed_out_at(dir.path()), 0);
    write_signed_out_marker(dir.path());
    EXPECT_EQ(test::read_text(victim), "42\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none"));
    EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(marker)),
              c.replaced);
    std::filesystem::remove(marker);
  }
  ::alarm(0);
  test::write_text(marker, std::string(4094, ' ') + "42");
  EXPECT_EQ(read_signed_out_at(dir.path()), 42);
}

TEST(Marker, NextValueRule) {
  struct Case {
    std::int64_t old, now, next;
  };
  const Case cases[] = {
      {42, 10, 43},                                        // the clock is behind the marker
      {42, 0, 43},                                         // a clock before 1970 reads as 0
      {0, 1000, 1000},                                     // no marker
      {999, 1000, 1000}, {1000, 1000, 1001}, {MAX, 5, 5},  // old + 1 wraps to the minimum
      {-7, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_signed_out_at(c.old, c.now), c.next) << c.old << " " << c.now;
  }
}

TEST(Marker, WriterWritesDecimalAndLineFeed) {
  test::ScratchDir dir;
  const auto file = dir.path() / "signed-out-at";

  const std::int64_t before = now_ms();
  write_signed_out_marker(dir.path());  // missing: the clock
  const std::int64_t written = std::stoll(test::read_text(file));
  EXPECT_GE(written, before);
  EXPECT_LE(written, now_ms());
  EXPECT_EQ(test::read_text(file), std::to_string(written) + "\n");

  test::write_text(file, " 9000000000000000 \n");  // ahead of the clock
  write_signed_out_marker(dir.path());
  EXPECT_EQ(test::read_text(file), "9000000000000001\n");

  test::write_text(file, "-5");  // replaced, not appended to
  write_signed_out_marker(dir.path());
  EXPECT_EQ(test::read_text(file).back(), '\n');
  EXPECT_GE(std::stoll(test::read_text(file)), before);
}

TEST(Marker, WriterIgnoresFailures) {
  test::ScratchDir dir;
  write_signed_out_marker(dir.path() / "missing");  // the caller creates the directory
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace orvel::signin
