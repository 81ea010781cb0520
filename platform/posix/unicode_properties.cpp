// Unicode properties from the system's ICU.
#include <unicode/uchar.h>

#include <array>

#include "orvel/platform/unicode.hpp"

namespace orvel::platform {
namespace {

constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

// ICU's categories in our enum; what ICU does not name is unassigned.
constexpr auto CATEGORY_OF = [] {
  using G = GeneralCategory;
  std::array<GeneralCategory, U_CHAR_CATEGORY_COUNT> table{};
  table.fill(G::Cn);
  table[U_UPPERCASE_LETTER] = G::Lu;
  table[U_LOWERCASE_LETTER] = G::Ll;
  table[U_TITLECASE_LETTER] = G::Lt;
  table[U_MODIFIER_LETTER] = G::Lm;
  table[U_OTHER_LETTER] = G::Lo;
  table[U_NON_SPACING_MARK] = G::Mn;
  table[U_COMBINING_SPACING_MARK] = G::Mc;
  table[U_ENCLOSING_MARK] = G::Me;
  table[U_DECIMAL_DIGIT_NUMBER] = G::Nd;
  table[U_LETTER_NUMBER] = G::Nl;
  table[U_OTHER_NUMBER] = G::No;
  table[U_CONNECTOR_PUNCTUATION] = G::Pc;
  table[U_DASH_PUNCTUATION] = G::Pd;
  table[U_START_PUNCTUATION] = G::Ps;
  table[U_END_PUNCTUATION] = G::Pe;
  table[U_INITIAL_PUNCTUATION] = G::Pi;
  table[U_FINAL_PUNCTUATION] = G::Pf;
  table[U_OTHER_PUNCTUATION] = G::Po;
  table[U_MATH_SYMBOL] = G::Sm;
  table[U_CURRENCY_SYMBOL] = G::Sc;
  table[U_MODIFIER_SYMBOL] = G::Sk;
  table[U_OTHER_SYMBOL] = G::So;
  table[U_SPACE_SEPARATOR] = G::Zs;
  table[U_LINE_SEPARATOR] = G::Zl;
  table[U_PARAGRAPH_SEPARATOR] = G::Zp;
  table[U_CONTROL_CHAR] = G::Cc;
  table[U_FORMAT_CHAR] = G::Cf;
  table[U_SURROGATE] = G::Cs;
  table[U_PRIVATE_USE_CHAR] = G::Co;
  return table;
}();

}  // namespace

bool is_white_space(char32_t c) {
  return c <= MAX_CODE_POINT && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_grapheme_extend(char32_t c) {
  return c <= MAX_CODE_POINT && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
}

GeneralCategory general_category(char32_t c) {
  if (c > MAX_CODE_POINT) return GeneralCategory::Cn;
  const auto category = static_cast<std::size_t>(u_charType(static_cast<UChar32>(c)));
  return category < CATEGORY_OF.size() ? CATEGORY_OF[category] : GeneralCategory::Cn;
}

}  // namespace orvel::platform
