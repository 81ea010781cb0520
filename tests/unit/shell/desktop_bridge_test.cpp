#include "desktop_bridge.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "orvel/settings.hpp"

namespace {

// The script's behaviour is tested under node against the generated file; here: that the program
// carries exactly that file, with the platform domain written in.
TEST(DesktopBridgeScript, EmbedsTheGeneratedScriptWithThePlatformDomain) {
  std::ifstream in(ORVEL_BINARY_DIR "/src/desktop_bridge.js", std::ios::binary);
  ASSERT_TRUE(in) << "generated script missing";
  const std::string generated{std::istreambuf_iterator<char>(in), {}};
  const std::string_view script = orvel::shell::desktop_bridge_script();
  EXPECT_EQ(script, generated);
  const std::string domain_line =
      "var PLATFORM_DOMAIN = \"" + std::string(orvel::settings::PLATFORM_DOMAIN) + "\";";
  EXPECT_NE(script.find(domain_line), std::string_view::npos);
  EXPECT_EQ(script.find('@'), std::string_view::npos) << "placeholder left in the script";
}

}  // namespace
