#include <array>
#include <cstddef>

#include "url_internal.hpp"

namespace orvel::platform::url_detail {
namespace {

// Values above 2^32 only need to be known as too large, so they saturate.
constexpr std::uint64_t too_large = std::uint64_t{1} << 40;

// A decimal, "0"-prefixed octal or "0x"-prefixed hexadecimal number; "0x" alone is 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    bool ok =
        radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < static_cast<char>('0' + radix));
    if (!ok) return std::nullopt;
    value = value * radix + static_cast<unsigned>(hex_value(c));
    if (value > too_large) value = too_large;
  }
  return value;
}

// The last '.'-separated part, ignoring one trailing '.'.
std::string_view last_part(std::string_view s) {
  if (!s.empty() && s.back() == '.' && s.size() > 1) s.remove_suffix(1);
  auto dot = s.rfind('.');
  return dot == std::string_view::npos ? s : s.substr(dot + 1);
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  std::string_view last = last_part(input);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  while (true) {
    auto dot = input.find('.');
    if (count == numbers.size()) return std::nullopt;
    auto n = parse_ipv4_number(input.substr(0, dot));
    if (!n) return std::nullopt;
    numbers[count++] = *n;
    if (dot == std::string_view::npos) break;
    input.remove_prefix(dot + 1);
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
}

}  // namespace orvel::platform::url_detail
