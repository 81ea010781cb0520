#include "url_internal.hpp"

namespace orvel::platform::url_detail {

void append_encoded(std::string& out, char c, ByteSet set) {
  auto byte = static_cast<unsigned char>(c);
  if (!set.contains(byte)) {
    out += c;
    return;
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  out += '%';
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

void append_encoded(std::string& out, std::string_view text, ByteSet set) {
  // Runs that need no encoding are copied whole.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && !set.contains(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.substr(i, run - i));
    if (run == text.size()) break;
    append_encoded(out, text[run], set);
    i = run + 1;
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace orvel::platform::url_detail
