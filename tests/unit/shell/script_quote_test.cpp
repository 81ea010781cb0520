#include "script_quote.hpp"

#include <gtest/gtest.h>

namespace orvel::shell {
namespace {

TEST(ScriptQuote, EscapesByTheFirstMatchingRule) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {"fa", R"("fa")"},
      {std::string_view("a\0b", 3), R"("a\0b")"},
      // Before a digit the short form would be an octal escape.
      {std::string_view("\0"
                        "7\0",
                        3),
       R"("\x007\0")"},
      {"\t\r\n", R"("\t\r\n")"},
      {R"(C:\x "y")", R"("C:\\x \"y\"")"},
      {"it's a b", R"("it's a b")"},
      {"https://app.orvel.test/app/tarnel?q=\"\\\"",
       R"("https://app.orvel.test/app/tarnel?q=\"\\\"")"},
      {"\x07\x1F\x7F\xC2\x9F", R"("\u{7}\u{1f}\u{7f}\u{9f}")"},             // Cc
      {"\xC2\xAD\xE2\x80\x8B\xEF\xBB\xBF", R"("\u{ad}\u{200b}\u{feff}")"},  // Cf
      {"\xEE\x80\x80\xF4\x8F\xBF\xBD", R"("\u{e000}\u{10fffd}")"},          // Co
      {"\xCD\xB8\xF4\x8F\xBF\xBF", R"("\u{378}\u{10ffff}")"},               // Cn
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},                // Zl, Zp
      {"\xC2\xA0\xE3\x80\x80", R"("\u{a0}\u{3000}")"},                    // Zs other than the space
      {"e\xCC\x81\xD9\x8B\xE2\x80\x8C", R"("e\u{301}\u{64b}\u{200c}")"},  // Grapheme_Extend
      {"\xE0\xA4\x83", "\"\xE0\xA4\x83\""},  // a spacing mark is no Grapheme_Extend
      {"تارنل \xF0\x9F\x98\x80", "\"تارنل \xF0\x9F\x98\x80\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(quote_script_string(text), quoted) << testing::PrintToString(std::string(text));
  }
}

}  // namespace
}  // namespace orvel::shell
