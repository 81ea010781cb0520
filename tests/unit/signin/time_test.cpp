/*
 * Checks the conversion of Windows FILETIME values to Unix milliseconds, and that now_ms() agrees
 * with the system clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include <orvel/platform/clock.hpp>
#include <orvel/signin/time.hpp>

namespace orvel::signin {
namespace {

constexpr std::uint64_t EPOCH = platform::FILETIME_TICKS_TO_UNIX_EPOCH;

TEST(NowMs, FromFiletime) {
  struct Case {
    std::uint64_t filetime;
    std::int64_t ms;
  };
  // A tick is 100 ns, so 10,000 make one millisecond. Times before 1970 give 0, where plain
  // unsigned subtraction would wrap to a huge value.
  const Case cases[] = {
      {0, 0},          // 1601
      {EPOCH - 1, 0},  // just before 1970
      {EPOCH, 0},
      {EPOCH + 9'999, 0},  // truncated, not rounded
      {EPOCH + 10'000, 1},
      {EPOCH + 17'000'000'000'000'000ULL, 1'700'000'000'000},
      {std::numeric_limits<std::uint64_t>::max(),
       static_cast<std::int64_t>((std::numeric_limits<std::uint64_t>::max() - EPOCH) / 10'000)},
  };
  for (const Case& c : cases) EXPECT_EQ(ms_from_filetime(c.filetime), c.ms) << c.filetime;
}

TEST(NowMs, ReadsTheWallClock) {
  using namespace std::chrono;
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t now = now_ms();
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // One millisecond of slack on each side allows for differences in clock reading and rounding.
  EXPECT_GE(now, before - 1);
  EXPECT_LE(now, after + 1);
}

}  // namespace
}  // namespace orvel::signin
