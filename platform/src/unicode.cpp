#include "orvel/platform/unicode.hpp"

namespace orvel::platform {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

// One step of UTF-8 decoding. An ill-formed sequence yields `valid == false` and a length that
// covers its maximal subpart, so a caller that replaces each step by U+FFFD follows the
// substitution practice of the Unicode standard (Table 3-8).
struct Step {
  char32_t c;
  std::size_t length;
  bool valid;
};

Step decode_step(std::string_view bytes, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;  // overlong
    if (lead == 0xED) upper = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    c = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;  // overlong
    if (lead == 0xF4) upper = 0x8F;  // above U+10FFFF
  } else {
    return {REPLACEMENT, 1, false};
  }
  std::size_t length = 1;
  for (; length <= needed; ++length) {
    if (pos + length >= bytes.size()) return {REPLACEMENT, length, false};
    const auto b = static_cast<unsigned char>(bytes[pos + length]);
    if (b < lower || b > upper) return {REPLACEMENT, length, false};
    lower = 0x80;
    upper = 0xBF;
    c = (c << 6) | (b & 0x3F);
  }
  return {c, length, true};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode_step(bytes, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
}

std::u32string decode_utf8_lossy(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode_step(bytes, pos);
    out.push_back(step.c);
    pos += step.length;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF have no UTF-8 form.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > MAX_CODE_POINT) c = REPLACEMENT;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) append_utf8(out, c);
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size(), end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Step step = decode_step(text, pos);
    if (!step.valid || !is_white_space(step.c)) {
      if (begin == text.size()) begin = pos;
      end = pos + step.length;
    }
    pos += step.length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

namespace {

// The bytes of the UTF-8 character that starts with `lead`; four-byte ones are surrogate pairs
// in UTF-16.
std::size_t utf8_sequence_size(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

}  // namespace

std::optional<std::size_t> utf8_size_of_utf16_units(std::string_view text, std::size_t units) {
  std::size_t at = 0, counted = 0;
  while (counted < units) {
    if (at >= text.size()) return std::nullopt;
    const std::size_t size = utf8_sequence_size(static_cast<unsigned char>(text[at]));
    counted += size == 4 ? 2 : 1;
    at += size;
  }
  if (counted != units || at > text.size()) return std::nullopt;
  return at;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = utf8_sequence_size(static_cast<unsigned char>(text[at]));
    units += size == 4 ? 2 : 1;
    at += size;
  }
  return units;
}

}  // namespace orvel::platform
