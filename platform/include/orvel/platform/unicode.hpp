// Unicode properties and UTF-8 coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::platform {

// clang-format off
enum class GeneralCategory : std::uint8_t {
  Lu, Ll, Lt, Lm, Lo,              // letters
  Mn, Mc, Me,                      // marks
  Nd, Nl, No,                      // numbers
  Pc, Pd, Ps, Pe, Pi, Pf, Po,      // punctuation
  Sm, Sc, Sk, So,                  // symbols
  Zs, Zl, Zp,                      // separators
  Cc, Cf, Cs, Co, Cn,              // other (Cn: unassigned)
};
// clang-format on

[[nodiscard]] bool is_white_space(char32_t c);
[[nodiscard]] bool is_grapheme_extend(char32_t c);
[[nodiscard]] GeneralCategory general_category(char32_t c);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);
// Each invalid sequence becomes U+FFFD (the maximal-subpart rule of the Unicode standard).
[[nodiscard]] std::u32string decode_utf8_lossy(std::string_view bytes);
void append_utf8(std::string& out, char32_t c);
[[nodiscard]] std::string encode_utf8(std::u32string_view text);

// Texts measured in UTF-16 code units, as script strings are, but held as valid UTF-8.
// The number of bytes of the first `units` code units of `text`; nothing when `text` is shorter
// or the count ends inside a character.
[[nodiscard]] std::optional<std::size_t> utf8_size_of_utf16_units(std::string_view text,
                                                                  std::size_t units);
// The length of `text` in UTF-16 code units.
[[nodiscard]] std::size_t utf16_length(std::string_view text);

// Trims characters with the White_Space property from both ends of valid UTF-8.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace orvel::platform
