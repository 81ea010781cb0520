// Building a window with its web view.
#pragma once

#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/error.hpp"
#include "deskview/window.hpp"
#include "orvel/platform/url.hpp"

namespace deskview {

// The first address of a window: an external URL, or a file of the embedded front end
// (e.g. "index.html"), served through the asset scheme.
class WindowUrl {
 public:
  [[nodiscard]] static WindowUrl external(orvel::platform::Url url) {
    return WindowUrl(std::move(url));
  }
  [[nodiscard]] static WindowUrl app_file(std::string path) { return WindowUrl(std::move(path)); }

  [[nodiscard]] const orvel::platform::Url* external_url() const {
    return std::get_if<orvel::platform::Url>(&target_);
  }
  [[nodiscard]] const std::string* app_path() const { return std::get_if<std::string>(&target_); }

 private:
  explicit WindowUrl(std::variant<orvel::platform::Url, std::string> target)
      : target_(std::move(target)) {}
  std::variant<orvel::platform::Url, std::string> target_;
};

struct InitScript {
  std::string text;
  bool top_frame_only = true;
};

struct WindowSettings {
  std::string label;
  WindowUrl url = WindowUrl::app_file("index.html");
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool drag_drop = true;  // the web view's own handling of dropped items
  std::vector<InitScript> init_scripts;
};

class WindowBuilder {
 public:
  WindowBuilder(AppHandle app, std::string label, WindowUrl url);

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(double width, double height);
  WindowBuilder& min_inner_size(double width, double height);
  WindowBuilder& maximized(bool on);
  WindowBuilder& visible(bool on);
  WindowBuilder& focused(bool on);
  WindowBuilder& drag_drop(bool on);
  // Runs at document start, after the page API script and before any page script, in the top
  // frame only or in every frame.
  WindowBuilder& initialization_script(std::string text, bool top_frame_only);

  // Any thread; the window exists when this returns. Fails with LabelInUse when a window with
  // that label exists, or with the engine's error.
  [[nodiscard]] std::expected<Window, Error> build();

  [[nodiscard]] const WindowSettings& settings() const { return settings_; }

 private:
  AppHandle app_;
  WindowSettings settings_;
};

}  // namespace deskview
