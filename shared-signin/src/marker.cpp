#include <orvel/signin/marker.hpp>

#include <limits>
#include <string>

#include <orvel/platform/files.hpp>
#include <orvel/platform/unicode.hpp>
#include <orvel/signin/signin_dir.hpp>
#include <orvel/signin/time.hpp>

namespace orvel::signin {

namespace {

// A marker is a number and a line feed; anything longer is not one, and must not be read whole.
constexpr std::size_t MARKER_MAX_BYTES = 4096;

}  // namespace

std::optional<std::int64_t> parse_signed_out_at(std::string_view content) {
  if (!platform::is_valid_utf8(content)) return std::nullopt;
  std::string_view text = platform::trim_white_space(content);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Unsigned negation and the two's-complement cast also give the minimum.
  return static_cast<std::int64_t>(negative ? ~magnitude + 1 : magnitude);
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  auto content = platform::read_file(dir / SIGNED_OUT_AT_FILE, MARKER_MAX_BYTES);
  if (!content) return 0;
  return parse_signed_out_at(*content).value_or(0);
}

std::int64_t next_signed_out_at(std::int64_t old, std::int64_t now) {
  const auto after_old = static_cast<std::int64_t>(static_cast<std::uint64_t>(old) + 1);
  return now > after_old ? now : after_old;
}

void write_signed_out_marker(const std::filesystem::path& dir) {
  // In a directory another user controls, the marker could be a link to one of our files.
  if (!signin_dir_trusted(dir)) return;
  const std::int64_t next = next_signed_out_at(read_signed_out_at(dir), now_ms());
  (void)platform::write_file(dir / SIGNED_OUT_AT_FILE, std::to_string(next) + "\n");
}

}  // namespace orvel::signin
