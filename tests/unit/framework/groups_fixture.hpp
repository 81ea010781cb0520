// A headless application with the built-in groups over a toolkit that the test controls, and
// calls of their commands as the bridge hands them over.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "deskview/builtin_groups.hpp"
#include "test_app.hpp"

namespace deskview::testing {

class FakeToolkit final : public Toolkit {
 public:
  std::vector<MonitorInfo> monitor_list;
  std::optional<std::size_t> primary, current;  // indexes into monitor_list
  std::optional<LogicalPosition> cursor;
  std::optional<WebViewBounds> bounds;
  WindowTraits traits;
  int devtools_toggles = 0;
  std::vector<std::string> popups;     // window labels
  std::vector<std::string> menu_bars;  // window labels, one a call

  // Decodes "RGBA" followed by width, height and the pixels; anything else is no image.
  std::expected<RgbaImage, std::string> decode_image(std::span<const std::uint8_t> b) override {
    if (b.size() < 6 || std::string(b.begin(), b.begin() + 4) != "RGBA")
      return std::unexpected("image: not an image");
    RgbaImage i{b[4], b[5], std::vector<std::uint8_t>(b.begin() + 6, b.end())};
    if (i.rgba.size() != std::size_t{i.width} * i.height * 4)
      return std::unexpected("image: truncated");
    return i;
  }
  std::expected<RgbaImage, std::string> load_image(const std::filesystem::path& p) override {
    return std::unexpected("image: cannot read " + p.string());
  }
  WindowTraits window_traits(PlatformWebView&) override { return traits; }
  std::vector<MonitorInfo> monitors(PlatformWebView&) override { return monitor_list; }
  std::optional<MonitorInfo> primary_monitor(PlatformWebView&) override { return at(primary); }
  std::optional<MonitorInfo> current_monitor(PlatformWebView&) override { return at(current); }
  std::optional<LogicalPosition> cursor_position(PlatformWebView&) override { return cursor; }
  void toggle_devtools(PlatformWebView&) override { ++devtools_toggles; }
  std::optional<WebViewBounds> webview_bounds(PlatformWebView&) override { return bounds; }
  std::expected<void, std::string> popup_menu(const std::shared_ptr<detail::MenuEntry>&,
                                              PlatformWebView&, const AppHandle&,
                                              const std::string& window) override {
    popups.push_back(window);
    return {};
  }
  void set_window_menu(const std::shared_ptr<detail::MenuEntry>&, PlatformWebView&,
                       const AppHandle&, const std::string& window) override {
    menu_bars.push_back(window);
  }

 private:
  std::optional<MonitorInfo> at(std::optional<std::size_t> i) const {
    if (!i) return std::nullopt;
    return monitor_list.at(*i);
  }
};

struct Answer {
  bool ok = false;
  Json value;
};

class GroupsTest : public ::testing::Test {
 protected:
  explicit GroupsTest(AppContext context = context_allowing({}))
      : app(build_app(AppBuilder(), std::move(context))) {
    for (auto& g : builtin_command_groups(toolkit)) groups.emplace(g.name, std::move(g));
  }

  // `group|command` with `payload`, from the web view of `from` (none: a web view in no window).
  Answer call(const std::string& group, const std::string& command, Payload payload,
              std::optional<Window> from) {
    headless::Call c;
    c.window = std::move(from);
    if (!c.window) c.webview_label = "lone";
    c.command = "plugin:" + group + "|" + command;
    c.payload = std::move(payload);
    auto made = headless::make_invoke(app, std::move(c));
    const bool taken = groups.at(group).handler(command, std::move(made.invoke));
    EXPECT_TRUE(taken) << group << "|" << command;
    EXPECT_TRUE(made.reply->answered()) << group << "|" << command << " left unanswered";
    return {made.reply->ok(), made.reply->value()};
  }
  Answer call(const std::string& group, const std::string& command, Json args = Json::object()) {
    return call(group, command, Payload(std::move(args)), main);
  }
  // The value of a call that must succeed.
  Json value(const std::string& group, const std::string& command, Json args = Json::object()) {
    Answer a = call(group, command, std::move(args));
    EXPECT_TRUE(a.ok) << group << "|" << command << ": " << a.value.dump();
    return a.value;
  }
  // The text of a call that must fail.
  std::string error(const std::string& group, const std::string& command,
                    Json args = Json::object()) {
    Answer a = call(group, command, std::move(args));
    EXPECT_FALSE(a.ok) << group << "|" << command << " gave " << a.value.dump();
    return a.value.is_string() ? a.value.get<std::string>() : a.value.dump();
  }

  std::shared_ptr<FakeToolkit> toolkit = std::make_shared<FakeToolkit>();
  App app;
  std::map<std::string, CommandGroup> groups;
  Window main = open_window(app, "main");
};

}  // namespace deskview::testing
