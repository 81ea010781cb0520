#include "main_init_script.hpp"

#include <gtest/gtest.h>

#include "setup.hpp"

namespace orvel::shell {
namespace {

TEST(MainInitScript, SetsTheGlobalsThenAppendsTheBridgeUnchanged) {
  struct Case {
    std::string start, lang, bridge, expected;
  };
  const Case cases[] = {
      {"https://app.orvel.test/app/tarnel?standalone=1&sv=1.0.0.4", "fa", "bridge();",
       "window.__OV_PANEL_URL=\"https://app.orvel.test/app/tarnel?standalone=1&sv=1.0.0.4\";\n"
       "window.__OV_BOOT_LANG=\"fa\";\nbridge();"},
      // The empty boot language is an empty string literal, never null.
      {"https://a/", "", "",
       "window.__OV_PANEL_URL=\"https://a/\";\nwindow.__OV_BOOT_LANG=\"\";\n"},
      // A quote or backslash in the address keeps the script valid.
      {"https://a/?q=\"\\", "en", "x",
       "window.__OV_PANEL_URL=\"https://a/?q=\\\"\\\\\";\nwindow.__OV_BOOT_LANG=\"en\";\nx"},
  };
  for (const Case& c : cases) EXPECT_EQ(main_init_script(c.start, c.lang, c.bridge), c.expected);
}

TEST(FirstAddressKind, OnlyALowerCaseHttpPrefixCounts) {
  EXPECT_TRUE(starts_with_http("https://app.orvel.test/"));
  EXPECT_TRUE(starts_with_http("http"));
  EXPECT_FALSE(starts_with_http("HTTPS://APP.ORVEL.TEST/app/tarnel"));
  EXPECT_FALSE(starts_with_http(" https://app.orvel.test/"));
  EXPECT_FALSE(starts_with_http("htt"));
  EXPECT_FALSE(starts_with_http(""));
}

}  // namespace
}  // namespace orvel::shell
