#include <orvel/signin/time.hpp>

#include <orvel/platform/clock.hpp>

namespace orvel::signin {

namespace {
constexpr std::uint64_t TICKS_PER_MS = 10'000;
}

std::int64_t ms_from_filetime(std::uint64_t filetime) {
  if (filetime < platform::FILETIME_TICKS_TO_UNIX_EPOCH) return 0;
  return static_cast<std::int64_t>((filetime - platform::FILETIME_TICKS_TO_UNIX_EPOCH) /
                                   TICKS_PER_MS);
}

std::int64_t now_ms() {
  return ms_from_filetime(platform::wall_clock_filetime());
}

}  // namespace orvel::signin
