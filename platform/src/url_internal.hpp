// Building blocks of the URL parser shared by its source files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::platform::url_detail {

enum class Scheme : std::uint8_t { Other, Http, Https, Ws, Wss, Ftp, File };

// `scheme` is lower case, without the ':'.
[[nodiscard]] Scheme classify_scheme(std::string_view scheme);
[[nodiscard]] inline bool is_special(Scheme s) {
  return s != Scheme::Other;
}
[[nodiscard]] bool is_default_port(Scheme s, std::uint32_t port);

[[nodiscard]] constexpr bool is_ascii_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] constexpr bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] constexpr bool is_ascii_hex_digit(int c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
[[nodiscard]] constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
[[nodiscard]] constexpr int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return ascii_lower(c) - 'a' + 10;
}

// An ASCII set as a 128-bit mask; bytes from 0x80 up are always members of the encode sets.
struct ByteSet {
  std::uint64_t low = 0, high = 0;
  [[nodiscard]] constexpr bool contains(unsigned char c) const {
    if (c >= 0x80) return true;
    return c < 64 ? (low >> c) & 1 : (high >> (c - 64)) & 1;
  }
  [[nodiscard]] constexpr ByteSet with(std::string_view chars) const {
    ByteSet s = *this;
    for (char ch : chars) {
      auto c = static_cast<unsigned char>(ch);
      (c < 64 ? s.low : s.high) |= std::uint64_t{1} << (c % 64);
    }
    return s;
  }
};

// The percent-encode sets, each a superset of the one before.
inline constexpr ByteSet c0_control_set{0xFFFFFFFFu, std::uint64_t{1} << 63};  // and 0x7F
inline constexpr ByteSet fragment_set = c0_control_set.with(" \"<>`");
inline constexpr ByteSet query_set = c0_control_set.with(" \"#<>");
inline constexpr ByteSet special_query_set = query_set.with("'");
inline constexpr ByteSet path_set = query_set.with("?^`{}");
inline constexpr ByteSet userinfo_set = path_set.with("/:;=@[\\]|");

// Appends `c` to `out`, as "%XX" when it is in `set`.
void append_encoded(std::string& out, char c, ByteSet set);
void append_encoded(std::string& out, std::string_view text, ByteSet set);
// Decodes every "%XX"; other bytes are kept.
[[nodiscard]] std::string percent_decode(std::string_view text);

// Two code points: an ASCII letter, then ':' or also '|' when not `normalized`.
[[nodiscard]] bool is_windows_drive_letter(std::string_view s, bool normalized = false);
// `s` begins with a drive letter that is followed by its end, '/', '\', '?' or '#'.
[[nodiscard]] bool starts_with_windows_drive_letter(std::string_view s);

// The host parser: appends the serialised host to `out`, or returns false (`out` may then
// hold part of a host; the caller discards it). Hosts of special URLs are domains or IPv4.
[[nodiscard]] bool append_host(std::string& out, std::string_view input, bool special);

// Some label starts with "xn--" in any case. Only a domain without one may skip the full
// conversion when it is ASCII: such a label must be decoded and checked.
[[nodiscard]] bool has_ace_label(std::string_view domain);

// Domain to ASCII (UTS 46 with the URL Standard's options), appended to `out`.
[[nodiscard]] bool append_domain_to_ascii(std::string& out, std::string_view domain);

using Ipv6Address = std::array<std::uint16_t, 8>;
[[nodiscard]] std::optional<std::uint32_t> parse_ipv4(std::string_view input);
[[nodiscard]] bool ends_in_a_number(std::string_view input);
void append_ipv4(std::string& out, std::uint32_t address);
[[nodiscard]] std::optional<Ipv6Address> parse_ipv6(std::string_view input);
void append_ipv6(std::string& out, const Ipv6Address& address);  // without the brackets

}  // namespace orvel::platform::url_detail
