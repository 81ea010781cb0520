// Text for page script: pure ASCII, every "<" escaped, broken UTF-8 replaced.
#include <gtest/gtest.h>

#include "deskview/json.hpp"

namespace deskview {
namespace {

// Each row pairs a value with the exact text expected, covering object keys and nested strings as
// well as plain ones.
TEST(ScriptJsonTest, TextIsAsciiWithEveryLessThanEscaped) {
  // A character beyond 16 bits becomes two escapes, and the explicit length keeps the text after
  // the null byte.
  const struct {
    Json value;
    const char* text;
  } cases[] = {
      {nullptr, "null"},
      {"plain", R"("plain")"},
      {"<", R"("\u003c")"},
      {"<</script><", R"("\u003c\u003c/script>\u003c")"},
      {Json{{"a<", {"<b", 1}}}, R"({"a\u003c":["\u003cb",1]})"},
      {"\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80", R"("\u00e9\u2028\ud83d\ude00")"},
      {"\xff<", R"("\ufffd\u003c")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(script_json(c.value), c.text);
  }
}

}  // namespace
}  // namespace deskview
