// Wall and monotonic clocks.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvel::platform {

// Wall clock in 100-nanosecond ticks since 1601-01-01 UTC (the Windows file-time epoch), the
// finest the system gives. A clock set before 1601 reads as 0.
[[nodiscard]] std::uint64_t wall_clock_filetime();

inline constexpr std::uint64_t FILETIME_TICKS_TO_UNIX_EPOCH = 116444736000000000ULL;

[[nodiscard]] std::chrono::steady_clock::time_point monotonic_now();

}  // namespace orvel::platform
