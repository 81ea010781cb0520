// The sign-out marker `signed-out-at`: a decimal millisecond value and a line feed that rises
// with every shared sign-out on the machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvel::signin {

inline constexpr std::string_view SIGNED_OUT_AT_FILE = "signed-out-at";

// The marker in `dir`; 0 when it is missing, unreadable, not a regular file (a link, FIFO or
// device is never opened as one), over 4 KiB, not UTF-8 or not a number.
[[nodiscard]] std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// White space trimmed, then an optional sign and decimal digits within the signed 64-bit range.
[[nodiscard]] std::optional<std::int64_t> parse_signed_out_at(std::string_view content);

// The larger of `now` and `old` + 1, where old + 1 wraps at the 64-bit limit.
[[nodiscard]] std::int64_t next_signed_out_at(std::int64_t old, std::int64_t now);

// Raises the marker in `dir` (which must exist) to `next_signed_out_at(old, now_ms())`. Called
// under the device lock; every failure is ignored, and nothing is written in a directory that
// fails `signin_dir_trusted`.
void write_signed_out_marker(const std::filesystem::path& dir);

}  // namespace orvel::signin
