// The headless backend for unit tests of commands: in-memory windows that record what was asked
// of them, calls made as a page would make them, and a loop the test drives. The thread that
// built the application is its main thread. Never linked into the product.
#pragma once

#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window.hpp"
#include "deskview/window_builder.hpp"

namespace deskview::headless {

// What a window was built with and what has been asked of it since.
struct WindowRecord {
  WindowSettings settings;                // as built
  std::vector<std::string> page_scripts;  // the page API, injected before the init scripts
  std::string url;                        // the current address
  std::string title;
  bool visible = false, focused = false, maximized = false, minimized = false, fullscreen = false,
       decorated = true;
  LogicalSize inner_size;
  int shown = 0, hidden = 0, focus_requests = 0, centered = 0, close_requests = 0, cleared_data = 0;
  std::vector<std::string> navigations;
  std::vector<std::string> evals;
  std::vector<std::pair<std::string, std::string>> alternate_pages;  // (html, failed address)
  std::vector<std::string> html_pages;  // documents shown at about:blank
  // The operations asked of the window, in order, failed ones included: "show", "set_focus",
  // "close", "maximize", "unmaximize", "set_fullscreen(on|off)", "set_decorations(on|off)",
  // "center", "set_size(WxH)".
  std::vector<std::string> ops;
  int load_failure_handlers = 0;
};

// A snapshot, taken on the main thread (posted and waited for from another thread).
[[nodiscard]] std::expected<WindowRecord, Error> record(const Window& window);

// The answer a call got.
class ReplyProbe {
 public:
  [[nodiscard]] bool answered() const;
  [[nodiscard]] bool ok() const;       // resolved (true) or rejected
  [[nodiscard]] Json value() const;    // the value or the rejection
  [[nodiscard]] int answers() const;   // how many answers arrived (at most one)
  [[nodiscard]] bool dropped() const;  // answered after its window had closed: not delivered
  [[nodiscard]] std::string envelope() const;  // the reply text as the page API receives it
  // Waits until an answer has arrived, or gives false after a generous limit.
  [[nodiscard]] bool wait() const;

  void deliver(std::string envelope, bool window_gone);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int answers_ = 0;
  bool ok_ = false, dropped_ = false;
  Json value_;
  std::string envelope_;
};

struct Call {
  std::optional<Window> window;    // the calling window; none for a web view in no window
  std::string webview_label;       // defaults to the window's label
  std::optional<std::string> url;  // defaults to the window's current address
  std::string command;
  Payload payload = Json::object();
};

struct MadeInvoke {
  Invoke invoke;
  std::shared_ptr<ReplyProbe> reply;
};

// An invoke as the bridge hands it to a command, with no checks made.
[[nodiscard]] MadeInvoke make_invoke(const AppHandle& app, Call call);

// A message from the page of `window`, through the whole bridge (key, capability, group or
// invoke handler), on the main thread.
std::shared_ptr<ReplyProbe> page_call(const Window& window, std::string_view key,
                                      std::string command, Payload payload = Json::object());
// The same for a call text as the page API would post it, made by hand.
std::shared_ptr<ReplyProbe> page_post(const Window& window, std::string text);
[[nodiscard]] std::string invoke_key(const AppHandle& app);

// Runs the set-up hook on the calling (main) thread.
[[nodiscard]] std::expected<void, Error> run_setup(App& app);
// Runs the work posted to the main loop so far.
void run_pending(const AppHandle& app);
// Runs posted work until `done` holds; false when it does not within a generous limit.
[[nodiscard]] bool run_until(const AppHandle& app, const std::function<bool()>& done);
// Wakes run_until so that it checks its condition again; any thread.
void notify(const AppHandle& app);
// Whether the loop was asked to stop, and with which code.
[[nodiscard]] std::optional<int> loop_exit_code(const AppHandle& app);

// What the page or the user does, on the main thread.
void user_event(const Window& window, const WindowEvent& event);  // focus, close request
void page_navigated(const Window& window, std::string url);       // a new document committed
void load_failed(const Window& window, const LoadFailure& failure);

// Makes the operation of that name ("set_size", "center", ...) fail from now on with `text` as
// the toolkit's error (nothing: it succeeds again).
void fail_operation(const Window& window, const std::string& op, std::optional<std::string> text);
// Makes every later window build fail with `text` (nothing: builds succeed again).
void fail_window_builds(const AppHandle& app, std::optional<std::string> text);

}  // namespace deskview::headless
