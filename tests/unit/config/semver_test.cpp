/*
 * Checks how version texts are parsed and ranked. Accepted texts are compared field by field, and
 * a list of malformed ones must be refused. Ranking is tested by comparing each pair from a sorted
 * chain, and separate cases cover build metadata and numbers too large for 64 bits.
 */
#include <gtest/gtest.h>

#include "deskview/context.hpp"

namespace {

// One accepted text and its parts. An empty pre_release or build means that the text has no such
// part.
struct Parsed {
  const char* text;
  std::uint64_t major, minor, patch;
  const char* pre_release;
  const char* build;
};

TEST(SemanticVersion, ParsesValidTexts) {
  // The first hyphen opens the pre-release and later ones belong to it, so
  // "1.2.3-rc-1+exp.sha.5114f85" gives "rc-1". "0A" may begin with a zero because it is not purely
  // numeric.
  const Parsed cases[] = {
      {"1.0.0", 1, 0, 0, "", ""},
      {"0.0.0", 0, 0, 0, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.2.3-alpha.1", 1, 2, 3, "alpha.1", ""},
      {"1.2.3-0A.is-legal", 1, 2, 3, "0A.is-legal", ""},
      {"1.2.3+build.001", 1, 2, 3, "", "build.001"},
      {"1.2.3-rc-1+exp.sha.5114f85", 1, 2, 3, "rc-1", "exp.sha.5114f85"},
      {"18446744073709551615.0.0", UINT64_MAX, 0, 0, "", ""},
  };
  for (const Parsed& c : cases) {
    const auto v = deskview::parse_semantic_version(c.text);
    // The message is evaluated only on failure, so error() is not read from a successful result.
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->pre_release, c.pre_release) << c.text;
    EXPECT_EQ(v->build_metadata, c.build) << c.text;
  }
}

TEST(SemanticVersion, RejectsInvalidTexts) {
  // Leading zeros are refused in the three numbers and in numeric pre-release identifiers such as
  // "01", though build metadata may hold "001". Spaces are not trimmed, and 18446744073709551616
  // is one more than the largest 64-bit value.
  for (const char* text : {"",           "1",
                           "1.0",        "1.0.0.0",
                           "01.0.0",     "1.00.0",
                           "1.0.0-",     "1.0.0+",
                           "1.0.0-01",   "1.0.0-a..b",
                           "1.0.0-a.",   "1.0.0-a_b",
                           "1.0.0+a..b", "1.0.0+é",
                           "a.b.c",      "1.0.0 ",
                           " 1.0.0",     "-1.0.0",
                           "+1.0.0",     "1.+0.0",
                           "1..0",       "18446744073709551616.0.0",
                           "v1.0.0"}) {
    EXPECT_FALSE(deskview::parse_semantic_version(text)) << '"' << text << '"';
  }
}

TEST(SemanticVersion, Precedence) {
  // Each ranks strictly below the next.
  const char* chain[] = {"0.9.99",       "1.0.0-0",       "1.0.0-9",          "1.0.0-10",
                         "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                         "1.0.1",        "1.9.0",         "1.10.0",           "2.0.0"};
  const std::size_t n = std::size(chain);
  // Covers the 16 by 16 pairs, so equality with itself and the reversed order are tested as well.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const auto a = deskview::parse_semantic_version(chain[i]);
      const auto b = deskview::parse_semantic_version(chain[j]);
      ASSERT_TRUE(a && b) << chain[i] << " " << chain[j];
      // The positions give the expected answer: "1.0.0-9" at 2 against "1.0.0-10" at 3 must be
      // less, which a comparison as text would get wrong.
      EXPECT_EQ(deskview::compare(*a, *b), i <=> j) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(SemanticVersion, BuildMetadataDoesNotRank) {
  const auto a = deskview::parse_semantic_version("1.0.0+a");
  const auto b = deskview::parse_semantic_version("1.0.0+b.2");
  // The metadata must also be ignored after a pre-release, and when only one side has it.
  const auto c = deskview::parse_semantic_version("1.0.0-rc+a");
  const auto d = deskview::parse_semantic_version("1.0.0-rc");
  EXPECT_EQ(deskview::compare(*a, *b), std::strong_ordering::equal);
  EXPECT_EQ(deskview::compare(*c, *d), std::strong_ordering::equal);
  // Numeric identifiers beyond 64 bits still compare by value.
  const auto big = deskview::parse_semantic_version("1.0.0-99999999999999999999999");
  // Compared as text, the leading 1 would rank below the 9 and reverse the result.
  const auto bigger = deskview::parse_semantic_version("1.0.0-100000000000000000000000");
  ASSERT_TRUE(big && bigger);
  EXPECT_EQ(deskview::compare(*big, *bigger), std::strong_ordering::less);
}

}  // namespace
