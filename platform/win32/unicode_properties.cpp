// Unicode properties from the table generated at build time (no ICU at run time).
#include "orvel/platform/unicode.hpp"
#include "unicode_table.hpp"
#include "unicode_table.inc"

namespace orvel::platform {

bool is_white_space(char32_t c) {
  return (unicode_table::props_of(unicode_table::RUNS, c) & unicode_table::WHITE_SPACE) != 0;
}

bool is_grapheme_extend(char32_t c) {
  return (unicode_table::props_of(unicode_table::RUNS, c) & unicode_table::GRAPHEME_EXTEND) != 0;
}

GeneralCategory general_category(char32_t c) {
  return static_cast<GeneralCategory>(unicode_table::props_of(unicode_table::RUNS, c) &
                                      unicode_table::CATEGORY_MASK);
}

}  // namespace orvel::platform
