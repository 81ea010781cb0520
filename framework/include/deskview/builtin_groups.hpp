// The built-in command groups that a backend registers beside `event`, and the toolkit seam they
// reach the backend's windows, monitors, images and menus through.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/window.hpp"

namespace deskview {

namespace detail {
struct MenuEntry;
}

inline constexpr std::string_view framework_version = "0.1.0";

// Sizes and positions are logical (toolkit) pixels, as the window queries give them; multiply
// by the scale factor for device pixels.
struct MonitorInfo {
  std::optional<std::string> name;
  LogicalSize size;
  LogicalPosition position;
  double scale_factor = 1;
};

// What the window queries need beyond WindowFacts.
struct WindowTraits {
  bool always_on_top = false;
  bool closable = true;
  bool enabled = true;
  bool dark_theme = false;
};

struct WebViewBounds {
  LogicalPosition position;
  LogicalSize size;
};

// 8 bits per channel, rows from the top, no padding.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Any thread. The error says why the data is no image.
  [[nodiscard]] virtual std::expected<RgbaImage, std::string> decode_image(
      std::span<const std::uint8_t> bytes) = 0;
  [[nodiscard]] virtual std::expected<RgbaImage, std::string> load_image(
      const std::filesystem::path& path) = 0;

  // Main thread; `webview` is that of the window asked about (monitors are those of its
  // display).
  [[nodiscard]] virtual WindowTraits window_traits(PlatformWebView& webview) = 0;
  [[nodiscard]] virtual std::vector<MonitorInfo> monitors(PlatformWebView& webview) = 0;
  [[nodiscard]] virtual std::optional<MonitorInfo> primary_monitor(PlatformWebView& webview) = 0;
  [[nodiscard]] virtual std::optional<MonitorInfo> current_monitor(PlatformWebView& webview) = 0;
  // On the screen; nothing when the pointer is not on this display.
  [[nodiscard]] virtual std::optional<LogicalPosition> cursor_position(
      PlatformWebView& webview) = 0;
  virtual void toggle_devtools(PlatformWebView& webview) = 0;
  // Where the web view sits in its window (below a menu bar, say); nothing when the toolkit
  // cannot tell, and the web view is then taken to fill the window.
  [[nodiscard]] virtual std::optional<WebViewBounds> webview_bounds(PlatformWebView& webview) = 0;

  // Main thread; `webview` is that of the window labelled `window`, where a click on an item is
  // reported. Shows `menu` at the pointer over that window.
  [[nodiscard]] virtual std::expected<void, std::string> popup_menu(
      const std::shared_ptr<detail::MenuEntry>& menu, PlatformWebView& webview,
      const AppHandle& app, const std::string& window) = 0;
  // Shows `menu` as the menu bar of that window, anew on every call (so a changed menu is shown
  // as it is now).
  virtual void set_window_menu(const std::shared_ptr<detail::MenuEntry>& menu,
                               PlatformWebView& webview, const AppHandle& app,
                               const std::string& window) = 0;
};

// For a backend without a toolkit (headless): no monitors, no pointer, no image decoding; menus
// are kept but cannot be shown.
[[nodiscard]] std::shared_ptr<Toolkit> plain_toolkit();
// WebKitGTK's, with GDK monitors, gdk-pixbuf and GTK menus; defined in the deskview library.
[[nodiscard]] std::shared_ptr<Toolkit> gtk_toolkit();

// path, window, webview, app, resources, image, menu: the registration order, less `event`.
[[nodiscard]] std::vector<CommandGroup> builtin_command_groups(std::shared_ptr<Toolkit> toolkit);

}  // namespace deskview
