// What a backend provides: native windows with their web views, and the loop that runs them.
// Everything here is called on the main thread only.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/error.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window.hpp"
#include "deskview/window_builder.hpp"

namespace deskview::detail {

struct WindowState;

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  // The toolkit's failure, where it reports one, is the error.
  virtual std::expected<void, Error> show() = 0;
  virtual void hide() = 0;
  virtual std::expected<void, Error> set_focus() = 0;
  // As the user's close: CloseRequested, then Destroyed.
  virtual std::expected<void, Error> close() = 0;
  virtual std::expected<void, Error> maximize() = 0;
  virtual std::expected<void, Error> unmaximize() = 0;
  virtual void minimize() = 0;
  virtual std::expected<void, Error> set_fullscreen(bool on) = 0;
  virtual std::expected<void, Error> set_decorations(bool on) = 0;
  virtual std::expected<void, Error> center() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual std::expected<void, Error> set_size(LogicalSize size) = 0;
  [[nodiscard]] virtual WindowFacts facts() = 0;
  [[nodiscard]] virtual std::string url() = 0;
  virtual void navigate(const std::string& url) = 0;
  virtual void eval(const std::string& script) = 0;
  virtual void clear_browsing_data() = 0;
  [[nodiscard]] virtual PlatformWebView& webview() = 0;
};

// What a new native window is made from.
struct NativeWindowSpec {
  const WindowSettings& settings;
  std::string first_url;                         // external href or asset address
  const std::vector<std::string>& page_scripts;  // injected first, top frame only
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Main thread. `state` outlives the native window.
  [[nodiscard]] virtual std::expected<std::unique_ptr<NativeWindow>, Error> create_window(
      const NativeWindowSpec& spec, WindowState& state) = 0;
  // Runs the loop on the main thread until quit_loop().
  virtual void run_loop() = 0;
  virtual void quit_loop() = 0;
  // Built-in command groups that need the toolkit; the core adds its own. Their handlers reach
  // the application through Invoke::app(), never through a captured handle.
  [[nodiscard]] virtual std::vector<CommandGroup> groups() { return {}; }
};

}  // namespace deskview::detail
