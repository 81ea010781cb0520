// The self-updater's chunks: base64 text from the page, and the progress it reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::shell {

// One pass over `data`: tab, line feed, carriage return and space are skipped, the first '='
// ends the input, any other byte outside the base64 alphabet fails; bits left over are dropped.
[[nodiscard]] std::optional<std::string> decode_chunk_base64(std::string_view data);

// received ÷ total × 100 in double precision, rounded half away from zero, capped at 100;
// -1 when the total is unknown (0).
[[nodiscard]] std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

}  // namespace orvel::shell
