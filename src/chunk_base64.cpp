#include "chunk_base64.hpp"

#include <array>
#include <cmath>

namespace orvel::shell {
namespace {

constexpr std::int8_t SKIP = -2, BAD = -1;

constexpr std::array<std::int8_t, 256> VALUES = [] {
  std::array<std::int8_t, 256> v{};
  v.fill(BAD);
  for (int i = 0; i < 26; ++i) {
    v['A' + i] = static_cast<std::int8_t>(i);
    v['a' + i] = static_cast<std::int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) v['0' + i] = static_cast<std::int8_t>(52 + i);
  v['+'] = 62;
  v['/'] = 63;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) v[c] = SKIP;
  return v;
}();

}  // namespace

std::optional<std::string> decode_chunk_base64(std::string_view data) {
  std::string out;
  out.reserve(data.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int pending = 0;
  for (const char c : data) {
    if (c == '=') break;
    const std::int8_t value = VALUES[static_cast<unsigned char>(c)];
    if (value == SKIP) continue;
    if (value == BAD) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out += static_cast<char>((bits >> pending) & 0xFF);
    }
  }
  return out;
}

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double percent =
      std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return percent >= 100.0 ? 100 : static_cast<std::int32_t>(percent);
}

}  // namespace orvel::shell
