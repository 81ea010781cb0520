// Wall-clock time in milliseconds since 1970, the unit of the marker and the record.
#pragma once

#include <cstdint>

namespace orvel::signin {

// Milliseconds since 1970-01-01 00:00 UTC; a clock before 1970 reads as 0.
[[nodiscard]] std::int64_t now_ms();

// The same rule for a reading in 100-nanosecond units since 1601-01-01 UTC (truncated).
[[nodiscard]] std::int64_t ms_from_filetime(std::uint64_t filetime);

}  // namespace orvel::signin
