// Texts written into page script as string literals.
#pragma once

#include <string>
#include <string_view>

namespace orvel::shell {

// `text` as a double-quoted script string literal. Backslash, double quote, NUL, tab, CR and LF
// get their short escapes; combining marks (Grapheme_Extend) and invisible or unassigned
// characters (Cc, Cf, Cs, Co, Cn, Zl, Zp, Zs except the space) become \u{hex}; the rest stays
// as it is. Bytes that are not UTF-8 are read as U+FFFD.
[[nodiscard]] std::string quote_script_string(std::string_view text);

}  // namespace orvel::shell
