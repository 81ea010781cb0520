// ASCII hosts with an "xn--" label, beside the shared test data (which predates the check): the
// label is decoded and checked like any other, so a bad one fails, as in the engine's parser.
#include <gtest/gtest.h>

#include <utility>

#include "orvel/platform/url.hpp"

namespace orvel::platform {
namespace {

TEST(UrlAceLabels, AreDecodedAndChecked) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://xn--a.com/", nullptr},    // not Punycode
      {"https://xn--1ug.com/", nullptr},  // a lone U+200C fails the joiner rules
      {"https://xn--/", nullptr},         // empty Punycode
      {"https://a.xn--/", nullptr},
      {"https://XN--A.com/", nullptr},  // the prefix is matched in any case
      {"https://xn--a.xn--nxa/", nullptr},
      {"https://xn--zn7c.com/", nullptr},  // decodes to U+FFFD
      {"https://xn--nxa.xn--nxa/", "xn--nxa.xn--nxa"},
      {"https://XN--NXA.example/", "xn--nxa.example"},
      {"https://xn--ls8h.la/", "xn--ls8h.la"},
      {"https://axn--a.com/", "axn--a.com"},  // "xn--" only as a prefix counts
  };
  for (const auto& [input, host] : cases) {
    const auto url = parse_url(input);
    if (host == nullptr) {
      EXPECT_FALSE(url) << input << " parsed as " << url->href();
    } else if (!url) {
      ADD_FAILURE() << input << " failed, expected host " << host;
    } else {
      EXPECT_EQ(url->host(), host) << input;
    }
  }
}

}  // namespace
}  // namespace orvel::platform
