#include "script_quote.hpp"

#include <charconv>

#include "orvel/platform/unicode.hpp"

namespace orvel::shell {
namespace {

bool needs_code_point_escape(char32_t c) {
  using platform::GeneralCategory;
  if (platform::is_grapheme_extend(c)) return true;
  if (c == U' ') return false;
  switch (platform::general_category(c)) {
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Cs:
    case GeneralCategory::Co:
    case GeneralCategory::Cn:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp:
    case GeneralCategory::Zs:
      return true;
    default:
      return false;
  }
}

void append_code_point_escape(std::string& out, char32_t c) {
  char hex[8];
  const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
  out += "\\u{";
  out.append(hex, end);
  out += '}';
}

}  // namespace

std::string quote_script_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  const std::u32string chars = platform::decode_utf8_lossy(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    switch (c) {
      case U'\0':
        // "\0" before a digit would read as an octal escape (a syntax error in strict code).
        out +=
            i + 1 < chars.size() && chars[i + 1] >= U'0' && chars[i + 1] <= U'9' ? "\\x00" : "\\0";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'"':
        out += "\\\"";
        break;
      default:
        if (needs_code_point_escape(c)) {
          append_code_point_escape(out, c);
        } else {
          platform::append_utf8(out, c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace orvel::shell
