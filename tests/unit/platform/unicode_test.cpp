/*
 * Holds tables of bytes and code points against the UTF-8 decoder, validator and encoder, the
 * character property lookups and the trimming built on white space. Well-formed rows of the
 * decoding table also run backwards through the encoder, so one row checks both directions.
 */
#include "orvel/platform/unicode.hpp"

#include <gtest/gtest.h>

namespace orvel::platform {
namespace {

// Validity has a field of its own because a U+FFFD in the result does not prove bad input: EF BF
// BD is the proper encoding of U+FFFD, decodes to it and is valid.
struct DecodeCase {
  std::string_view bytes;
  std::u32string_view expected;
  bool valid;
};

// Ill-formed input: each maximal subpart becomes one U+FFFD.
constexpr DecodeCase DECODE_CASES[] = {
    {"", U"", true},
    {"a\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u20AC\U0001F600", true},
    {"\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
    {"\xEF\xBB\xBFx", U"\uFEFFx", true},
    {"\xEF\xBF\xBD", U"\uFFFD", true},
    {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd", false},
    {"\xC0\xAF", U"\uFFFD\uFFFD", false},                      // overlong, bad lead
    {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},            // overlong three-byte
    {"\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // overlong four-byte
    {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},            // surrogate
    {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
    {"\xF5\x80", U"\uFFFD\uFFFD", false},
    {"\xFF", U"\uFFFD", false},
    {"\xE2\x82", U"\uFFFD", false},  // cut off at the end
    {"\xF0\x9F\x98", U"\uFFFD", false},
    {"\xE2\x82x", U"\uFFFDx", false},                  // cut off before ASCII
    {"\xF0\x9F\xE2\x82\xAC", U"\uFFFD\u20AC", false},  // cut off before a lead
    {"\x80\x80", U"\uFFFD\uFFFD", false},              // lone continuations
};

TEST(Utf8, DecodesWithMaximalSubpartReplacement) {
  for (const DecodeCase& c : DECODE_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    // Only well-formed input survives the round trip: FF decodes to U+FFFD, which would encode as
    // EF BF BD and not as FF.
    if (c.valid) {
      EXPECT_EQ(encode_utf8(c.expected), c.bytes);
    }
  }
}

TEST(Utf8, EncodesEachLengthAndReplacesWhatHasNoForm) {
  // The rows take the first and last code point of each encoded length, such as 0x7FF in two bytes
  // and 0x800 in three. A surrogate and a value past 0x10FFFF have no encoding and come out as the
  // bytes of U+FFFD. The NUL row gives its length, since a view made from the bare literal would
  // be empty.
  const std::pair<char32_t, std::string_view> cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [c, bytes] : cases) {
    // The leading "<" shows that append_utf8 adds to the string and keeps what it already held.
    std::string out = "<";
    append_utf8(out, c);
    EXPECT_EQ(out, "<" + std::string(bytes)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Unicode, GeneralCategoryOfEachKind) {
  using G = GeneralCategory;
  // The lookup has to answer for any char32_t, not just for characters: unassigned 0x0378 and
  // 0x110000, which is past the last code point, are both Cn, and a lone surrogate is Cs.
  const std::pair<char32_t, G> cases[] = {
      {U'A', G::Lu},     {U'a', G::Ll},     {0x01C5, G::Lt}, {0x02B0, G::Lm}, {0x062A, G::Lo},
      {0x0301, G::Mn},   {0x0903, G::Mc},   {0x20DD, G::Me}, {U'7', G::Nd},   {0x2160, G::Nl},
      {0x00B2, G::No},   {U'_', G::Pc},     {U'-', G::Pd},   {U'(', G::Ps},   {U')', G::Pe},
      {0x00AB, G::Pi},   {0x00BB, G::Pf},   {U'!', G::Po},   {U'+', G::Sm},   {U'$', G::Sc},
      {U'^', G::Sk},     {0x00A9, G::So},   {U' ', G::Zs},   {0x2028, G::Zl}, {0x2029, G::Zp},
      {0x0000, G::Cc},   {0x200B, G::Cf},   {0xD800, G::Cs}, {0xE000, G::Co}, {0x0378, G::Cn},
      {0x10FFFF, G::Cn}, {0x110000, G::Cn},
  };
  for (const auto& [c, category] : cases) {
    EXPECT_EQ(general_category(c), category) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Unicode, WhiteSpaceAndGraphemeExtendProperties) {
  struct Case {
    char32_t c;
    bool white_space;
    bool grapheme_extend;
  };
  // Neither property follows from the looks or the category of a character. U+200B and U+FEFF are
  // not white space; U+200C, a format character, extends a grapheme, while the spacing mark U+0903
  // does not.
  const Case cases[] = {
      {U' ', true, false},      {U'\t', true, false},   {U'\n', true, false},
      {0x0085, true, false},    {0x00A0, true, false},  {0x1680, true, false},
      {0x2000, true, false},    {0x2028, true, false},  {0x3000, true, false},
      {0x200B, false, false},   {0x180E, false, false}, {0xFEFF, false, false},
      {U'a', false, false},     {0x0301, false, true},  {0x064B, false, true},
      {0x200C, false, true},    {0xFF9E, false, true},  {0x0903, false, false},
      {0x110000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(is_white_space(c.c), c.white_space);
    EXPECT_EQ(is_grapheme_extend(c.c), c.grapheme_extend);
  }
}

TEST(Unicode, TrimsWhiteSpaceAtBothEndsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"  a b  ", "a b"},
      {"\u00A0\u30000\u3000\u2029", "0"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},
      {"\xFF ", "\xFF"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_white_space(text), trimmed) << text;
}

}  // namespace
}  // namespace orvel::platform
