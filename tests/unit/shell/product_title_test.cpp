/*
 * Checks the product title chosen from a numeric language identifier and from the language
 * variables of the environment.
 */
#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "startup.hpp"

namespace orvel::shell {
namespace {

TEST(ProductTitle, PersianForAnyPersianSublanguage) {
  // The low ten bits hold the primary language, 0x29 for Persian. 0xFC29 & 0x3FF is 0x29 and
  // matches; 0x0129 keeps its 0x100 bit and does not.
  const std::pair<std::uint16_t, std::string_view> cases[] = {
      {0x0429, "تارنل"},  {0x0029, "تارنل"},  {0x0829, "تارنل"},  {0xFC29, "تارنل"},
      {0x0409, "Tarnel"}, {0x0401, "Tarnel"}, {0x0129, "Tarnel"}, {0x0000, "Tarnel"},
  };
  for (const auto& [langid, title] : cases) {
    EXPECT_EQ(product_title(langid), title) << std::hex << langid;
  }
}

TEST(ProductTitle, FollowsTheUserLanguage) {
  const std::pair<std::optional<std::string>, std::string_view> cases[] = {
      {"fa_IR.UTF-8", PRODUCT_TITLE_FA},
      {"en_US.UTF-8", PRODUCT_TITLE_EN},
      {std::nullopt, PRODUCT_TITLE_EN},
  };
  for (const auto& [lang, title] : cases) {
    test::ScopedEnv env;
    // These variables take precedence over LANG, so they are cleared first.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.set(name, std::nullopt);
    env.set("LANG", lang);
    EXPECT_EQ(product_title(), title) << lang.value_or("<unset>");
  }
}

}  // namespace
}  // namespace orvel::shell
