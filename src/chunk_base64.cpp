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
  // Sized once and written through a pointer: chunks are megabytes, pushing byte by byte shows.
  std::string out(data.size() / 4 * 3 + 3, '\0');
  char* next = out.data();
  std::uint32_t bits = 0;
  int pending = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t size = data.size();
  for (std::size_t i = 0; i < size; ++i) {
    // Four letters of the alphabet on a byte boundary make three bytes at once; anything else
    // (white space, '=', a bad byte, a group cut short) goes one byte at a time below.
    if (pending == 0 && i + 4 <= size) {
      const std::int8_t a = VALUES[in[i]], b = VALUES[in[i + 1]], c = VALUES[in[i + 2]],
                        d = VALUES[in[i + 3]];
      if ((a | b | c | d) >= 0) {  // none is BAD or SKIP
        const auto group = static_cast<std::uint32_t>(a) << 18 |
                           static_cast<std::uint32_t>(b) << 12 |
                           static_cast<std::uint32_t>(c) << 6 | static_cast<std::uint32_t>(d);
        next[0] = static_cast<char>(group >> 16);
        next[1] = static_cast<char>(group >> 8 & 0xFF);
        next[2] = static_cast<char>(group & 0xFF);
        next += 3;
        i += 3;
        continue;
      }
    }
    const char c = static_cast<char>(in[i]);
    if (c == '=') break;
    const std::int8_t value = VALUES[static_cast<unsigned char>(c)];
    if (value < 0) {
      if (value == SKIP) continue;
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      *next++ = static_cast<char>((bits >> pending) & 0xFF);
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double percent =
      std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return percent >= 100.0 ? 100 : static_cast<std::int32_t>(percent);
}

}  // namespace orvel::shell
