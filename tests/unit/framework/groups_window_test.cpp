// The `window` and `webview` groups on headless windows, with a toolkit the test controls.
#include "groups_fixture.hpp"

namespace deskview {
namespace {

using testing::Answer;
using testing::GroupsTest;

// Tests put the windows or the toolkit into a known state, call a command by name and compare the
// JSON answer. Title, size and the maximized state live in the headless windows, while traits,
// theme, monitors, cursor and web view bounds are fields of `toolkit` that a test may change
// between two calls. A command acts on the calling window unless `label` names another, which is
// why a second window is open in every test here.
class WindowGroupTest : public GroupsTest {
 protected:
  // Opened from `app`, which the base class has already built by the time this member is
  // initialized.
  Window tool = testing::open_window(app, "tool-1");
};

// The setup steps use ASSERT, so a setter that fails stops the test before the table reports
// misleading differences.
TEST_F(WindowGroupTest, QueriesReportTheWindowAsItIsNow) {
  ASSERT_TRUE(main.set_title("Panel"));
  ASSERT_TRUE(main.hide());
  ASSERT_TRUE(main.maximize());
  ASSERT_TRUE(main.set_size({640, 480}));
  // Neither maximizing nor fullscreen changes the stored size of a headless window, so the table
  // still expects 640 by 480.
  ASSERT_TRUE(main.set_fullscreen(true));
  ASSERT_TRUE(main.set_decorations(false));
  // Inner and outer values are equal here, and the two identifiers without a value answer null
  // instead of failing.
  const std::pair<const char*, Json> cases[] = {
      {"title", "Panel"},
      {"is_visible", false},
      {"is_focused", true},  // built focused; the headless window keeps it
      {"is_maximized", true},
      {"is_minimized", false},
      {"is_fullscreen", true},
      {"is_decorated", false},
      {"is_resizable", true},
      {"is_maximizable", true},
      {"is_minimizable", true},
      {"inner_size", {{"width", 640}, {"height", 480}}},
      {"outer_size", {{"width", 640}, {"height", 480}}},
      {"inner_position", {{"x", 0}, {"y", 0}}},
      {"outer_position", {{"x", 0}, {"y", 0}}},
      {"scale_factor", 1},
      {"activity_name", nullptr},
      {"scene_identifier", nullptr},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(value("window", command), expected) << command;
}

// The label must be a string and must belong to an open window; the two failures have different
// texts. Without it the answer is the untouched, empty title of `main`.
TEST_F(WindowGroupTest, LabelNamesAnotherWindow) {
  ASSERT_TRUE(tool.set_title("Tool"));
  EXPECT_EQ(value("window", "title", {{"label", "tool-1"}}), "Tool");
  EXPECT_EQ(value("window", "title"), "");  // the caller's own
  EXPECT_EQ(error("window", "title", {{"label", "nope"}}), "window nope not found");
  EXPECT_EQ(error("window", "title", {{"label", 3}}),
            "invalid argument `label` of command `plugin:window|title`: expected a string, got "
            "number");
  EXPECT_EQ(value("window", "get_all_windows"), Json({"main", "tool-1"}));
}

// Passing no window as the caller leaves nothing to default to, so the call fails until a label
// gives it a target.
TEST_F(WindowGroupTest, AWebViewInNoWindowMustNameOne) {
  const Answer lone = call("window", "is_visible", Json::object(), std::nullopt);
  EXPECT_FALSE(lone.ok);
  EXPECT_EQ(lone.value,
            "invalid argument `window` of command `plugin:window|is_visible`: the calling web "
            "view is not in a window");
  EXPECT_TRUE(call("window", "is_visible", Json{{"label", "tool-1"}}, std::nullopt).ok);
}

// A closed window can be reached in two ways. By label it is no longer found; as the caller its
// handle still exists, and the command must report that it is closed.
TEST_F(WindowGroupTest, ClosedWindowsAnswerWithTheirError) {
  ASSERT_TRUE(tool.close());
  EXPECT_EQ(error("window", "title", {{"label", "tool-1"}}), "window tool-1 not found");
  // These read the window, read the toolkit and change the window, so each kind of command is
  // checked against a closed caller.
  for (const char* command : {"title", "theme", "internal_toggle_maximize"}) {
    const Answer a = call("window", command, Json::object(), tool);
    EXPECT_FALSE(a.ok) << command;
    EXPECT_NE(a.value.get<std::string>().find("closed"), std::string::npos) << a.value;
  }
}

// Two calls bring the window back to where it began. `main` is checked in between, because it is
// the caller and would be the one flipped if the label were ignored.
TEST_F(WindowGroupTest, ToggleMaximizeFlipsTheTarget) {
  EXPECT_EQ(value("window", "internal_toggle_maximize", {{"label", "tool-1"}}), nullptr);
  EXPECT_TRUE(headless::record(tool)->maximized);
  EXPECT_FALSE(headless::record(main)->maximized);
  EXPECT_EQ(value("window", "internal_toggle_maximize", {{"label", "tool-1"}}), nullptr);
  EXPECT_FALSE(headless::record(tool)->maximized);
}

TEST_F(WindowGroupTest, TraitsAndThemeComeFromTheToolkit) {
  EXPECT_EQ(value("window", "is_always_on_top"), false);
  EXPECT_EQ(value("window", "is_closable"), true);
  EXPECT_EQ(value("window", "is_enabled"), true);
  EXPECT_EQ(value("window", "theme"), "light");
  // All four values are the opposite of the ones just read, so an answer that did not come from
  // the toolkit would show.
  toolkit->traits = {
      .always_on_top = true, .closable = false, .enabled = false, .dark_theme = true};
  EXPECT_EQ(value("window", "is_always_on_top"), true);
  EXPECT_EQ(value("window", "is_closable"), false);
  EXPECT_EQ(value("window", "is_enabled"), false);
  EXPECT_EQ(value("window", "theme"), "dark");
}

// Two monitors stand side by side, the right one 56 lower, unnamed and with a scale of 2. The
// expected JSON is written out by hand next to them, so both must change together.
class MonitorTest : public WindowGroupTest {
 protected:
  MonitorTest() {
    toolkit->monitor_list = {{"Left", {1920, 1080}, {0, 0}, 1},
                             {std::nullopt, {1280, 1024}, {1920, 56}, 2}};
  }
  const Json left = {{"name", "Left"},
                     {"size", {{"width", 1920}, {"height", 1080}}},
                     {"position", {{"x", 0}, {"y", 0}}},
                     {"scaleFactor", 1}};
  // A monitor without a name keeps the `name` key, with null as its value.
  const Json right = {{"name", nullptr},
                      {"size", {{"width", 1280}, {"height", 1024}}},
                      {"position", {{"x", 1920}, {"y", 56}}},
                      {"scaleFactor", 2}};
};

TEST_F(MonitorTest, MonitorsAsObjects) {
  EXPECT_EQ(value("window", "available_monitors"), Json::array({left, right}));
  EXPECT_EQ(value("window", "primary_monitor"), nullptr);
  EXPECT_EQ(value("window", "current_monitor"), nullptr);
  // `primary` and `current` are positions in `monitor_list`: 0 is the left one and 1 the right
  // one. Until they are set, the answer is null.
  toolkit->primary = 0;
  toolkit->current = 1;
  EXPECT_EQ(value("window", "primary_monitor"), left);
  EXPECT_EQ(value("window", "current_monitor"), right);
  toolkit->monitor_list.clear();
  EXPECT_EQ(value("window", "available_monitors"), Json::array());
}

// The left and top edges belong to a monitor, the right and bottom edges do not. The right one
// covers x from 1920 to below 3200 and y from 56 to below 1080, so (1920, 56) is inside and (1920,
// 55) is on no monitor. Its scale of 2 does not shrink that area.
TEST_F(MonitorTest, MonitorFromPointTakesTheOneThatHoldsIt) {
  const std::tuple<double, double, Json> cases[] = {
      {0, 0, left},        {1919.5, 1079, left}, {1920, 56, right},   {3199, 1079, right},
      {1920, 55, nullptr}, {-1, 0, nullptr},     {3200, 60, nullptr}, {100, 1080, nullptr},
  };
  for (const auto& [x, y, expected] : cases)
    EXPECT_EQ(value("window", "monitor_from_point", {{"x", x}, {"y", y}}), expected)
        << x << "," << y;
  EXPECT_EQ(error("window", "monitor_from_point", {{"x", 1}}),
            "invalid argument `y` of command `plugin:window|monitor_from_point`: the required key "
            "is missing");
  // Text that looks like a number is not converted.
  EXPECT_EQ(error("window", "monitor_from_point", {{"x", "1"}, {"y", 1}}),
            "invalid argument `x` of command `plugin:window|monitor_from_point`: expected a "
            "number, got string");
}

// Null means the position is not known, which differs from a cursor at 0, 0. Fractions are kept.
TEST_F(MonitorTest, CursorPositionWhenKnown) {
  EXPECT_EQ(value("window", "cursor_position"), nullptr);
  toolkit->cursor = LogicalPosition{12, 34.5};
  EXPECT_EQ(value("window", "cursor_position"), Json({{"x", 12}, {"y", 34.5}}));
}

// While the toolkit gives no bounds, a web view is taken to fill its window from 0, 0. Once it
// gives them, they replace both position and size.
TEST_F(WindowGroupTest, WebViewGroup) {
  ASSERT_TRUE(tool.set_size({300, 200}));
  EXPECT_EQ(value("webview", "get_all_webviews"),
            Json::array({{{"label", "main"}, {"windowLabel", "main"}},
                         {{"label", "tool-1"}, {"windowLabel", "tool-1"}}}));
  EXPECT_EQ(value("webview", "webview_position", {{"label", "tool-1"}}),
            Json({{"x", 0}, {"y", 0}}));
  EXPECT_EQ(value("webview", "webview_size", {{"label", "tool-1"}}),
            Json({{"width", 300}, {"height", 200}}));
  // Below a menu bar, as the toolkit tells.
  toolkit->bounds = WebViewBounds{{0, 24}, {300, 176}};
  EXPECT_EQ(value("webview", "webview_position"), Json({{"x", 0}, {"y", 24}}));
  EXPECT_EQ(value("webview", "webview_size"), Json({{"width", 300}, {"height", 176}}));
  EXPECT_EQ(value("webview", "internal_toggle_devtools"), nullptr);
  EXPECT_EQ(toolkit->devtools_toggles, 1);
  EXPECT_EQ(error("webview", "internal_toggle_devtools", {{"label", "gone"}}),
            "window gone not found");
  // The count is still 1, so the label was checked before the toolkit was asked.
  EXPECT_EQ(toolkit->devtools_toggles, 1);
}

// Returning false without answering is how a group passes a command on. If it also answered, the
// caller would get its reply from the wrong place.
TEST_F(WindowGroupTest, UnknownCommandsAreLeftToTheBridge) {
  for (const char* group : {"window", "webview", "path", "app", "resources", "image", "menu"}) {
    // The handler takes the invoke by move, so every group needs a fresh one; the reply stays here
    // to be checked.
    auto made = headless::make_invoke(app, {.window = main, .command = "x"});
    EXPECT_FALSE(groups.at(group).handler("set_size", std::move(made.invoke))) << group;
    EXPECT_FALSE(made.reply->answered());
  }
}

}  // namespace
}  // namespace deskview
