/*
 * Reads the system's clocks. Wall time becomes 100 ns ticks (250 ns count as 2), summed in 128
 * bits so that an extreme clock value is clamped to the 64-bit range instead of overflowing.
 */
#include "orvel/platform/clock.hpp"

#include <time.h>

#include <limits>

namespace orvel::platform {

std::uint64_t wall_clock_filetime() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const __int128 ticks = static_cast<__int128>(now.tv_sec) * 10'000'000 + now.tv_nsec / 100 +
                         FILETIME_TICKS_TO_UNIX_EPOCH;
  if (ticks < 0) return 0;
  if (ticks > std::numeric_limits<std::uint64_t>::max()) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(ticks);
}

std::chrono::steady_clock::time_point monotonic_now() {
  return std::chrono::steady_clock::now();
}

}  // namespace orvel::platform
