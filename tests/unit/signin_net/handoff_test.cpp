#include <gtest/gtest.h>

#include <orvel/settings.hpp>
#include <orvel/signin/handoff.hpp>

namespace orvel::signin {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(PercentEncodeComponent, KeepsUnreservedAndEncodesEveryOtherByte) {
  const Case cases[] = {
      {"", ""},
      {"a b/c~", "a%20b%2Fc~"},
      {"\xC3\xA9", "%C3%A9"},  // é: each byte of the character
      {"\n", "%0A"},           // leading zero kept
      {"AZaz09-._~", "AZaz09-._~"},
      {"?&=#%+", "%3F%26%3D%23%25%2B"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_encode_component(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(NextPath, PathQueryAndFragmentOfAnAddress) {
  const Case cases[] = {
      {"https://host/a/b?c=1#d", "/a/b?c=1#d"},
      {"https://host?x=1", "/?x=1"},
      {"https://host#top", "/#top"},
      {"https://host", "/"},
      {"https:////e/x", "/e/x"},
      {"https://host//a", "/a"},
      {"https://host/p?u=https://other/q", "/p?u=https://other/q"},
      {"a/b", "/b"},
      {"/a/b", "/a/b"},
      {"", "/"},
      {" \t\n\u3000", "/"},
      {"  https://host/x  ", "/x"},
      {"https://user:pw@host:8443/p", "/p"},
      {"https://host///", "/"},
      {std::string(settings::START_ADDRESS), "/app/tarnel?standalone=1&sv=1.0.0.4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(next_path(c.input), c.expected) << "address: " << c.input;
  }
}

TEST(SessionHandoffUrl, JoinsBaseTicketAndEncodedNextPath) {
  EXPECT_EQ(session_handoff_url("t k/1", "/a?b=c", "https://base.test"),
            "https://base.test/api/sso/session?ticket=t%20k%2F1&next=%2Fa%3Fb%3Dc");

  const auto url = session_handoff_url("ticket-0123456789", next_path(settings::START_ADDRESS));
  EXPECT_TRUE(url.starts_with(std::string(settings::SIGNIN_BASE_URL) +
                              "/api/sso/session?ticket=ticket-0123456789&next="))
      << url;
  EXPECT_TRUE(url.ends_with("&next=%2Fapp%2Ftarnel%3Fstandalone%3D1%26sv%3D1.0.0.4")) << url;
}

}  // namespace
}  // namespace orvel::signin
