/*
 * Checks the mapping from a locale name to a Windows language identifier, then the choice of that
 * locale from four environment variables. Each case of the second test sets all four, so the
 * settings of the machine that runs it do not leak in.
 */
#include "orvel/platform/ui_language.hpp"

#include <gtest/gtest.h>

#include "../common/test_env.hpp"

namespace orvel::platform {
namespace {

TEST(UiLanguage, MapsTheLanguageOfALocale) {
  // The territory, encoding and modifier do not change the result: en_US.UTF-8, en_GB and en@quot
  // all give 0x0409. The language has to match whole, so "fas" gives 0 although it begins with
  // "fa".
  const std::pair<std::string_view, std::uint16_t> cases[] = {
      {"fa_IR.UTF-8", 0x0429},
      {"fa", 0x0429},
      {"en_US.UTF-8", 0x0409},
      {"en_GB", 0x0409},
      {"en@quot", 0x0409},
      {"ar_SA.UTF-8", 0x0401},
      {"de_DE", 0x0407},
      {"fr_FR", 0x040C},
      {"es_ES.UTF-8", 0x0C0A},
      {"zh_CN.GB18030", 0x0804},
      {"ps_AF", 0x0463},
      {"ckb_IQ", 0x0492},
      {"C", 0},
      {"POSIX", 0},
      {"C.UTF-8", 0},
      {"", 0},
      {"xx_YY", 0},
      {"fas", 0},
  };
  for (const auto& [locale, langid] : cases) {
    EXPECT_EQ(langid_from_locale(locale), langid) << locale;
  }
}

TEST(UiLanguage, FollowsTheMessageLocalePrecedence) {
  using V = std::optional<std::string>;
  // The first non-empty of LC_ALL, LC_MESSAGES and LANG gives the locale, and LANGUAGE may then
  // override it unless it is C or POSIX. With LANG en_US.UTF-8, "fa:en" gives 0x0429, from the
  // first entry of the list.
  const struct {
    V language, lc_all, lc_messages, lang;
    std::uint16_t expected;
  } cases[] = {
      {{}, {}, {}, {}, 0},
      {{}, {}, {}, "fa_IR.UTF-8", 0x0429},
      {{}, {}, "en_US.UTF-8", "fa_IR.UTF-8", 0x0409},
      {{}, "ar_SA.UTF-8", "en_US.UTF-8", "fa_IR.UTF-8", 0x0401},
      {{}, "", "", "fa_IR.UTF-8", 0x0429},  // empty values do not count
      {"fa:en", {}, {}, "en_US.UTF-8", 0x0429},
      {"", {}, {}, "en_US.UTF-8", 0x0409},
      {"fa", {}, {}, {}, 0},  // no locale: C, so LANGUAGE is ignored
      {"fa", "C.UTF-8", {}, "en_US.UTF-8", 0},
      {"fa", {}, {}, "POSIX", 0},
  };
  for (const auto& c : cases) {
    test::ScopedEnv env;
    env.set("LANGUAGE", c.language);
    env.set("LC_ALL", c.lc_all);
    env.set("LC_MESSAGES", c.lc_messages);
    env.set("LANG", c.lang);
    EXPECT_EQ(user_ui_language(), c.expected)
        << c.language.value_or("-") << " " << c.lc_all.value_or("-") << " "
        << c.lc_messages.value_or("-") << " " << c.lang.value_or("-");
  }
}

}  // namespace
}  // namespace orvel::platform
