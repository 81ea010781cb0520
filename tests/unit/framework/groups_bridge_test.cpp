// The built-in groups as the headless backend registers them, reached through the whole bridge.
#include <gtest/gtest.h>

#include "deskview/texts.hpp"
#include "test_app.hpp"

namespace deskview {
namespace {

TEST(GroupsThroughTheBridge, EveryGroupAnswersAGrantedCall) {
  struct Case {
    const char* command;
    Json args;
    std::optional<Json> expected;  // nothing: any success
  };
  const Case cases[] = {
      {"plugin:path|join", {{"paths", {"a", "b"}}}, "a/b"},
      {"plugin:window|is_visible", Json::object(), true},
      {"plugin:webview|webview_size", Json::object(), Json{{"width", 800}, {"height", 600}}},
      {"plugin:app|supports_multiple_windows", Json::object(), true},
      {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, 1},
      {"plugin:resources|close", {{"rid", 1}}, nullptr},  // the image just made
      {"plugin:menu|create_default", Json::object(), std::nullopt},
      {"plugin:window|cursor_position", Json::object(), nullptr},  // the plain toolkit's
  };
  AppContext context = testing::context_allowing({"plugin:tray|new"});
  for (const auto& c : cases) testing::allow(context.capability, c.command);
  App app = testing::build_app(AppBuilder(), std::move(context));
  const Window main = testing::open_window(app, "main");
  const std::string key = headless::invoke_key(app);

  for (const auto& c : cases) {
    auto reply = headless::page_call(main, key, c.command, c.args);
    ASSERT_TRUE(reply->answered()) << c.command;
    EXPECT_TRUE(reply->ok()) << c.command << ": " << reply->value();
    if (c.expected) {
      EXPECT_EQ(reply->value(), *c.expected) << c.command;
    }
  }
  EXPECT_EQ(headless::page_call(main, key, "plugin:tray|new")->value(),
            texts::plugin_not_found("tray"));
}

}  // namespace
}  // namespace deskview
