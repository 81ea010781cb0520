/*
 * Checks which page may use the shell's own commands. The first three tests move the main window
 * to an address with the headless page_navigated, then either ask is_own_page directly or send a
 * command through the fixture's call() and read the reply. The answer follows the window's current
 * address as well as the window itself, so the navigation has to come before the question. The
 * last two tests cover command names without a handler and speech arguments that cannot be read.
 */
#include "own_page.hpp"

#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "deskview/texts.hpp"
#include "orvel/settings.hpp"
#include "shell_fixture.hpp"

namespace orvel::shell {
namespace {

namespace headless = deskview::headless;

using OwnPage = test::ShellApp;

TEST_F(OwnPage, OnlyHttpsOnTheApplicationHostInTheMainWindow) {
  auto main = *app_->window("main");
  struct Case {
    std::string url;
    bool own;
  };
  // Path, query, fragment, port and the letter case of the host leave the answer true. The scheme
  // and the whole host decide it: plain http, a subdomain of the application host and the platform
  // domain itself all give false.
  const Case cases[] = {
      {"https://" + host_ + "/app/tarnel?standalone=1", true},
      {"https://" + host_ + "/elsewhere?x=1#y", true},
      {"https://" + host_ + ":8443/app/tarnel", true},
      {"https://" + std::string(1, static_cast<char>(std::toupper(host_[0]))) + host_.substr(1) +
           "/",
       true},
      {"http://" + host_ + "/app/tarnel", false},
      {"https://sub." + host_ + "/app/tarnel", false},
      {"https://" + std::string(settings::PLATFORM_DOMAIN) + "/", false},
      {"deskview://localhost/index.html", false},
  };
  for (const Case& c : cases) {
    headless::page_navigated(main, c.url);
    EXPECT_EQ(is_own_page(main), c.own) << c.url;
  }
  // The address is on the application host, so only the window is different: a page outside "main"
  // is not the own page.
  auto battle = open("orvel-battle-1", "https://" + host_ + "/app/tarnel");
  EXPECT_FALSE(is_own_page(battle));
}

TEST_F(OwnPage, AppReadyRepliesNullOnlyToTheOwnPage) {
  auto main = *app_->window("main");
  headless::page_navigated(main, "https://" + host_ + ":8443/other?q=1");
  auto ok = call(main, "orvel_app_ready");
  EXPECT_TRUE(ok->ok());
  EXPECT_TRUE(ok->value().is_null());

  // A subdomain of the platform domain is granted by the capability, but is not the own page.
  headless::page_navigated(main,
                           "https://deep.sub." + std::string(settings::PLATFORM_DOMAIN) + "/");
  auto refused = call(main, "orvel_app_ready");
  EXPECT_FALSE(refused->ok());
  EXPECT_EQ(refused->value(), "ready: not the application's own page");

  // Here the address would pass and the window alone causes the refusal.
  auto battle = open("orvel-battle-2", "https://" + host_ + "/app/tarnel");
  auto from_battle = call(battle, "orvel_app_ready");
  EXPECT_EQ(from_battle->value(), "ready: not the application's own page");
}

TEST_F(OwnPage, GateShowShowsAHiddenMainWindowFromTheOwnPageOnly) {
  auto main = *app_->window("main");
  ASSERT_TRUE(main.hide().has_value());
  headless::page_navigated(main, "https://" + host_ + "/x");
  for (const char* command : {"orvel_gate_show", "orvel_gate_open"}) {
    // The counter is read afresh for each command, because a visible window alone would not tell
    // one show from two.
    const int shown_before = headless::record(main)->shown;
    auto reply = call(main, command);
    EXPECT_TRUE(reply->ok()) << command << ": " << reply->value();
    EXPECT_TRUE(reply->value().is_null());
    auto after = headless::record(main);
    EXPECT_TRUE(after->visible);
    EXPECT_EQ(after->shown, shown_before + 1);
    // Hiding again gives the second command a hidden window to show, and leaves the window hidden
    // for the refusal below.
    ASSERT_TRUE(main.hide().has_value());
  }

  headless::page_navigated(main, "https://www." + std::string(settings::PLATFORM_DOMAIN) + "/");
  const int shown_before = headless::record(main)->shown;
  auto refused = call(main, "orvel_gate_show");
  EXPECT_EQ(refused->value(), "gate: not the application's own page");
  // The unchanged counter also rules out a show that was followed by a hide.
  EXPECT_EQ(headless::record(main)->shown, shown_before);
  EXPECT_FALSE(headless::record(main)->visible);
}

TEST_F(OwnPage, UnknownGrantedNamesAreNotFound) {
  auto main = *app_->window("main");
  for (const char* name : {"vimo_devtools", "vimo_private_window", "vimo_set_options"}) {
    auto reply = call(main, name);
    EXPECT_FALSE(reply->ok());
    EXPECT_EQ(reply->value(), deskview::texts::command_not_found(name));
  }
}

TEST_F(OwnPage, SpeechArgumentErrorsComeBeforeTheBackEnd) {
  auto main = *app_->window("main");
  // The rate is text where a number is needed. The reply must name the command and the argument; a
  // missing back end would answer "no tts backend", which holds neither.
  auto reply = call(main, "tts_speak", deskview::Json{{"text", "hi"}, {"rate", "fast"}});
  EXPECT_FALSE(reply->ok());
  const std::string text = reply->value().get<std::string>();
  EXPECT_NE(text.find("tts_speak"), std::string::npos) << text;
  EXPECT_NE(text.find("rate"), std::string::npos) << text;

  // A raw byte body has no named arguments, so the error has to mention the required text.
  auto bytes = call(main, "tts_speak", deskview::Bytes{1, 2, 3});
  EXPECT_FALSE(bytes->ok());
  EXPECT_NE(bytes->value().get<std::string>().find("text"), std::string::npos);
}

}  // namespace
}  // namespace orvel::shell
