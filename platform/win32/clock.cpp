#include "orvel/platform/clock.hpp"

#include <windows.h>

namespace orvel::platform {

std::uint64_t wall_clock_filetime() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

std::chrono::steady_clock::time_point monotonic_now() {
  return std::chrono::steady_clock::now();
}

}  // namespace orvel::platform
