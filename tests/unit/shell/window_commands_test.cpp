#include "window_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_bridge.hpp"
#include "shell_fixture.hpp"
#include "window_address.hpp"
#include "window_label.hpp"

namespace orvel::shell {
namespace {

namespace headless = deskview::headless;
using deskview::Json;
using deskview::LogicalSize;

TEST(WindowSizes, DefaultsAndClampsOfBothRanges) {
  struct Case {
    std::optional<double> width, height;
    LogicalSize ctl, fresh;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {1280, 800}, {1280, 800}},
      {100, 10000, {320, 4320}, {480, 4320}},
      {1000.5, std::nullopt, {1000.5, 800}, {1000.5, 800}},
      {400, 300, {400, 300}, {480, 360}},
      {-5, 0, {320, 240}, {480, 360}},
      {1e9, 1e9, {7680, 4320}, {7680, 4320}},
      {7680.25, 4319.5, {7680, 4319.5}, {7680, 4319.5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_ctl_size(c.width, c.height), c.ctl)
        << c.width.value_or(-1) << "x" << c.height.value_or(-1);
    EXPECT_EQ(new_window_size(c.width, c.height), c.fresh)
        << c.width.value_or(-1) << "x" << c.height.value_or(-1);
  }
}

TEST(WindowLabel, KeepsAsciiLettersDigitsUnderscoreAndDash) {
  const std::string sixty(60, 'a');
  struct Case {
    std::optional<std::string> label;
    std::string reduced;
  };
  const Case cases[] = {
      {std::nullopt, "orvel-game"},
      {"", "orvel-game"},
      {"!!! ?? ...", "orvel-game"},
      {"اورول", "orvel-game"},
      {"orvel battle/1", "orvelbattle1"},
      {"orvel-battle-é_x 2", "orvel-battle-_x2"},
      {"Private-Ünï-7", "Private-n-7"},
      {sixty, std::string(48, 'a')},
      // Dropped characters do not count towards the limit.
      {std::string(10, '#') + std::string(47, 'b') + "##cd", std::string(47, 'b') + "c"},
      {"main", "main"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_window_label(c.label), c.reduced) << c.label.value_or("(absent)");
  }
}

TEST(WindowAddress, HttpsOnTheStartHostOnly) {
  const std::string start = "https://app.example.test/app/tarnel?standalone=1";
  const AddressTexts texts{"no panel", "bad", "foreign"};
  struct Case {
    std::string url;
    std::string outcome;  // the normalised address, or the error text
  };
  const Case cases[] = {
      {"https://app.example.test/x", "https://app.example.test/x"},
      {"https://app.example.test:8443/x?q=1#f", "https://app.example.test:8443/x?q=1#f"},
      {"https://APP.Example.TEST:443/x", "https://app.example.test/x"},
      {"https://user:pw@app.example.test/", "https://user:pw@app.example.test/"},
      {"http://app.example.test/x", "foreign"},
      {"wss://app.example.test/x", "foreign"},
      {"https://sub.app.example.test/x", "foreign"},
      {"https://example.test/x", "foreign"},
      {"https://app.example.test.evil.test/", "foreign"},
      {"mailto:someone@app.example.test", "foreign"},
      {"data:text/html,x", "foreign"},
      {"https://", "bad"},
      {"app.example.test/x", "bad"},
      {"", "bad"},
  };
  for (const Case& c : cases) {
    auto result = check_window_address(start, c.url, texts);
    EXPECT_EQ(result ? result->href() : result.error(), c.outcome) << c.url;
  }
  EXPECT_EQ(check_window_address("not an address", "https://app.example.test/", texts).error(),
            "no panel");
}

TEST(WindowInitScript, BuiltInAddressThenTheBridge) {
  EXPECT_EQ(window_init_script("https://app.example.test/app/tarnel?standalone=1&sv=1", "BRIDGE"),
            "window.__OV_PANEL_URL=\"https://app.example.test/app/tarnel?standalone=1&sv=1\";\n"
            "BRIDGE");
}

class WindowCommands : public test::ShellApp {
 protected:
  deskview::Window fresh_window() {
    return open("orvel-battle-w" + std::to_string(next_++), "https://" + host_ + "/app/tarnel");
  }
  std::vector<std::string> ops(const deskview::Window& window) {
    auto rec = headless::record(window);
    EXPECT_TRUE(rec.has_value());
    return rec ? rec->ops : std::vector<std::string>{};
  }
  int next_ = 0;
};

TEST_F(WindowCommands, WindowCtlRunsEachOpAndRepliesWithTheOutcomeThatCounts) {
  struct Case {
    Json args;
    std::vector<std::string> failing;  // operations made to fail, with their name as the text
    std::vector<std::string> ops;
    Json reply;  // null, or the rejection text
  };
  const Case cases[] = {
      {{{"op", "size"}},
       {},
       {"set_fullscreen(off)", "unmaximize", "set_size(1280x800)", "center"},
       nullptr},
      {{{"op", "size"}, {"width", 100}, {"height", 10000}},
       {},
       {"set_fullscreen(off)", "unmaximize", "set_size(320x4320)", "center"},
       nullptr},
      {{{"op", "size"}, {"width", 1000.5}, {"height", nullptr}},
       {},
       {"set_fullscreen(off)", "unmaximize", "set_size(1000.5x800)", "center"},
       nullptr},
      {{{"op", "size"}},
       {"set_fullscreen", "unmaximize", "center"},
       {"set_fullscreen(off)", "unmaximize", "set_size(1280x800)", "center"},
       nullptr},
      {{{"op", "size"}},
       {"set_size"},
       {"set_fullscreen(off)", "unmaximize", "set_size(1280x800)"},
       "set_size"},
      {{{"op", "front"}, {"width", 5}}, {}, {"show", "set_focus"}, nullptr},
      {{{"op", "front"}}, {"show"}, {"show", "set_focus"}, nullptr},
      {{{"op", "front"}}, {"set_focus"}, {"show", "set_focus"}, "set_focus"},
      {{{"op", "framed"}}, {}, {"set_decorations(on)"}, nullptr},
      {{{"op", "frameless"}}, {}, {"set_decorations(off)"}, nullptr},
      {{{"op", "frameless"}}, {"set_decorations"}, {"set_decorations(off)"}, "set_decorations"},
      {{{"op", "maximize"}}, {}, {"maximize"}, nullptr},
      {{{"op", "maximize"}}, {"maximize"}, {"maximize"}, "maximize"},
      {{{"op", "fullscreen"}, {"height", 1}}, {}, {"set_fullscreen(on)"}, nullptr},
      {{{"op", "fullscreen"}}, {"set_fullscreen"}, {"set_fullscreen(on)"}, "set_fullscreen"},
      {{{"op", "close"}}, {"close"}, {"close"}, "close"},
      {{{"op", "Size"}}, {}, {}, "orvel_window_ctl: unknown op"},
      {{{"op", "FRONT"}}, {}, {}, "orvel_window_ctl: unknown op"},
      {{{"op", ""}}, {}, {}, "orvel_window_ctl: unknown op"},
      {{{"op", "size "}}, {}, {}, "orvel_window_ctl: unknown op"},
      {{{"op", "minimize"}}, {}, {}, "orvel_window_ctl: unknown op"},
  };
  for (const Case& c : cases) {
    auto window = fresh_window();
    for (const auto& op : c.failing) headless::fail_operation(window, op, op);
    auto reply = call(window, "orvel_window_ctl", c.args);
    EXPECT_EQ(ops(window), c.ops) << c.args.dump();
    EXPECT_EQ(reply->ok(), c.reply.is_null()) << c.args.dump();
    EXPECT_EQ(reply->value(), c.reply) << c.args.dump();
  }
}

TEST_F(WindowCommands, WindowCtlDecodesEveryArgumentBeforeAnyWork) {
  const Json bad[] = {
      {{"op", "close"}, {"width", "100"}},
      {{"op", "size"}, {"height", true}},
      {{"op", 3}},
      {{"width", 100}},
      {{"op", nullptr}},
  };
  for (const Json& args : bad) {
    auto window = fresh_window();
    auto reply = call(window, "orvel_window_ctl", args);
    EXPECT_FALSE(reply->ok()) << args.dump();
    const std::string text = reply->value().get<std::string>();
    EXPECT_NE(text.find("orvel_window_ctl"), std::string::npos) << text;
    EXPECT_TRUE(ops(window).empty()) << args.dump();
    EXPECT_TRUE(window.is_visible().has_value()) << "the window stays open: " << args.dump();
  }
}

TEST_F(WindowCommands, WindowCtlCloseClosesTheCallingWindowOnly) {
  auto window = fresh_window();
  auto reply = call(window, "orvel_window_ctl", Json{{"op", "close"}});
  EXPECT_TRUE(reply->ok());
  EXPECT_FALSE(app_->window(window.label()).has_value());
  EXPECT_TRUE(app_->window("main").has_value());
}

TEST_F(WindowCommands, OpenWindowBuildsANewWindowWithItsSettings) {
  auto main = *app_->window("main");
  std::string upper_host = host_;
  for (char& c : upper_host) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto reply = call(main, "orvel_open_window",
                    Json{{"url", "https://" + upper_host + ":8443/game?id=1"},
                         {"label", "orvel-battle-é1"},
                         {"width", 100},
                         {"height", 5000.5}});
  ASSERT_TRUE(reply->ok()) << reply->value();
  EXPECT_TRUE(reply->value().is_null());
  auto window = app_->window("orvel-battle-1");
  ASSERT_TRUE(window.has_value());
  auto rec = *headless::record(*window);
  const deskview::WindowSettings& s = rec.settings;
  ASSERT_NE(s.url.external_url(), nullptr);
  EXPECT_EQ(s.url.external_url()->href(), "https://" + host_ + ":8443/game?id=1");
  EXPECT_EQ(s.title, "اورول");
  EXPECT_EQ(s.inner_size, (LogicalSize{480, 4320}));
  EXPECT_FALSE(s.min_inner_size.has_value());
  EXPECT_FALSE(s.maximized);
  EXPECT_TRUE(s.visible);
  EXPECT_TRUE(s.focused);
  ASSERT_EQ(s.init_scripts.size(), 1u);
  EXPECT_TRUE(s.init_scripts[0].top_frame_only);
  auto start = platform::parse_url(settings::START_ADDRESS);
  EXPECT_EQ(s.init_scripts[0].text, window_init_script(start->href(), desktop_bridge_script()));
  EXPECT_EQ(rec.ops, std::vector<std::string>{"set_focus"});

  // No label: "orvel-game"; an empty title stays empty; no sizes: 1280 x 800.
  ASSERT_TRUE(call(main, "orvel_open_window",
                   Json{{"url", "https://" + host_ + "/x"}, {"title", ""}, {"label", nullptr}})
                  ->ok());
  auto game = *headless::record(*app_->window("orvel-game"));
  EXPECT_EQ(game.settings.title, "");
  EXPECT_EQ(game.settings.inner_size, (LogicalSize{1280, 800}));
}

TEST_F(WindowCommands, OpenWindowOnAnExistingLabelOnlyShowsAndFocusesIt) {
  auto main = *app_->window("main");
  ASSERT_TRUE(call(main, "orvel_open_window",
                   Json{{"url", "https://" + host_ + "/first"}, {"label", "private-a"}})
                  ->ok());
  auto first = *app_->window("private-a");
  ASSERT_TRUE(first.hide().has_value());
  auto again = call(main, "orvel_open_window",
                    Json{{"url", "https://" + host_ + "/second"},
                         {"label", "private-a"},
                         {"title", "other"},
                         {"width", 2000}});
  EXPECT_TRUE(again->ok());
  auto rec = *headless::record(first);
  EXPECT_EQ(rec.url, "https://" + host_ + "/first");
  EXPECT_EQ(rec.title, "اورول");
  EXPECT_EQ(rec.inner_size, (LogicalSize{1280, 800}));
  EXPECT_TRUE(rec.visible);
  EXPECT_EQ(rec.ops, (std::vector<std::string>{"set_focus", "show", "set_focus"}));
  EXPECT_EQ(app_->windows().size(), 2u);

  // The address test comes first, also for a label in use; failures of show and focus count
  // for nothing.
  auto foreign = call(main, "orvel_open_window",
                      Json{{"url", "https://elsewhere.test/"}, {"label", "private-a"}});
  EXPECT_EQ(foreign->value(), "orvel_open_window: foreign host refused");
  headless::fail_operation(first, "show", "no show");
  headless::fail_operation(first, "set_focus", "no focus");
  auto ignored = call(main, "orvel_open_window",
                      Json{{"url", "https://" + host_ + "/"}, {"label", "private-a"}});
  EXPECT_TRUE(ignored->ok()) << ignored->value();

  // "main" is the main window.
  const int focused_before = headless::record(main)->focus_requests;
  EXPECT_TRUE(
      call(main, "orvel_open_window", Json{{"url", "https://" + host_ + "/"}, {"label", "main"}})
          ->ok());
  EXPECT_EQ(headless::record(main)->focus_requests, focused_before + 1);
  EXPECT_EQ(app_->windows().size(), 2u);
}

TEST_F(WindowCommands, OpenWindowRefusalsAndFailures) {
  auto main = *app_->window("main");
  struct Case {
    Json args;
    std::string reply;
  };
  const Case cases[] = {
      {{{"url", "http://" + host_ + "/"}}, "orvel_open_window: foreign host refused"},
      {{{"url", "https://sub." + host_ + "/"}}, "orvel_open_window: foreign host refused"},
      {{{"url", "ftp://" + host_ + "/"}}, "orvel_open_window: foreign host refused"},
      {{{"url", "about:blank"}}, "orvel_open_window: foreign host refused"},
      {{{"url", "https://"}}, "orvel_open_window: bad address"},
      {{{"url", "/relative"}}, "orvel_open_window: bad address"},
  };
  for (const Case& c : cases) {
    auto reply = call(main, "orvel_open_window", c.args);
    EXPECT_FALSE(reply->ok()) << c.args.dump();
    EXPECT_EQ(reply->value(), c.reply) << c.args.dump();
  }
  for (const Json& args :
       {Json{{"url", 5}}, Json::object(), Json{{"url", "https://" + host_ + "/"}, {"label", 7}},
        Json{{"url", "https://" + host_ + "/"}, {"width", "wide"}}}) {
    auto reply = call(main, "orvel_open_window", args);
    EXPECT_FALSE(reply->ok()) << args.dump();
    EXPECT_NE(reply->value().get<std::string>().find("orvel_open_window"), std::string::npos)
        << reply->value();
  }
  EXPECT_EQ(app_->windows().size(), 1u);

  headless::fail_window_builds(*app_, "the engine said no");
  auto failed = call(main, "orvel_open_window", Json{{"url", "https://" + host_ + "/"}});
  EXPECT_EQ(failed->value(), "the engine said no");
  EXPECT_EQ(app_->windows().size(), 1u);
}

TEST_F(WindowCommands, ManyCallsGiveOneWindowPerLabel) {
  auto main = *app_->window("main");
  std::vector<std::shared_ptr<headless::ReplyProbe>> replies;
  for (int i = 0; i < 200; ++i) {
    replies.push_back(headless::page_call(main, headless::invoke_key(*app_), "orvel_open_window",
                                          Json{{"url", "https://" + host_ + "/"}}));
  }
  for (int i = 0; i < 200; ++i) {
    replies.push_back(headless::page_call(
        main, headless::invoke_key(*app_), "orvel_open_window",
        Json{{"url", "https://" + host_ + "/"}, {"label", "orvel-battle-" + std::to_string(i)}}));
  }
  ASSERT_TRUE(headless::run_until(*app_, [&] {
    for (const auto& r : replies)
      if (!r->answered()) return false;
    return true;
  }));
  for (const auto& r : replies) EXPECT_TRUE(r->ok()) << r->value();
  EXPECT_EQ(app_->windows().size(), 1u + 1u + 200u);
}

TEST_F(WindowCommands, TheDefaultLabelIsGrantedNothing) {
  auto main = *app_->window("main");
  for (const char* label : {"", "orvel-battle-x", "private-1"}) {
    Json args{{"url", "https://" + host_ + "/app/tarnel"}};
    if (*label) args["label"] = label;
    ASSERT_TRUE(call(main, "orvel_open_window", args)->ok());
  }
  auto game = call(*app_->window("orvel-game"), "orvel_window_ctl", Json{{"op", "maximize"}});
  EXPECT_FALSE(game->ok());
  EXPECT_TRUE(headless::record(*app_->window("orvel-game"))->ops.size() == 1u);  // its own focus
  for (const char* label : {"orvel-battle-x", "private-1"}) {
    auto granted = call(*app_->window(label), "orvel_window_ctl", Json{{"op", "maximize"}});
    EXPECT_TRUE(granted->ok()) << label << ": " << granted->value();
  }
}

TEST_F(WindowCommands, OpenAppWindowRefusesBeforeStartingAnything) {
  auto main = *app_->window("main");
  struct Case {
    Json args;
    std::string reply;
  };
  const Case cases[] = {
      {{{"url", "https://elsewhere.test/"}}, "foreign host refused"},
      {{{"url", "http://" + host_ + "/"}}, "foreign host refused"},
      {{{"url", "https://sub." + host_ + "/"}}, "foreign host refused"},
      {{{"url", "not an address"}}, "bad address"},
  };
  for (const Case& c : cases) {
    auto reply = call(main, "orvel_open_app_window", c.args);
    EXPECT_EQ(reply->value(), c.reply) << c.args.dump();
  }
  auto missing = call(main, "orvel_open_app_window", Json::object());
  EXPECT_FALSE(missing->ok());
  EXPECT_NE(missing->value().get<std::string>().find("orvel_open_app_window"), std::string::npos);
}

}  // namespace
}  // namespace orvel::shell
