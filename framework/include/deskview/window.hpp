// Window handles: usable from any thread. An operation asked on the main thread runs at once;
// asked on another thread it is posted to the main loop and the caller waits for the answer.
// A window that has closed answers every operation with ErrorCode::WindowClosed.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "deskview/error.hpp"
#include "orvel/platform/url.hpp"

namespace deskview {

namespace detail {
struct WindowState;
}

// The framework's own scheme for the embedded front end: "deskview://localhost/<path>". A page
// on it is the local front end of the capability check.
inline constexpr std::string_view asset_scheme = "deskview";
inline constexpr std::string_view asset_origin = "deskview://localhost";

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct WindowEvent {
  enum class Kind : std::uint8_t {
    Focus,           // `focused` tells gained (true) or lost (false)
    CloseRequested,  // the user or close() asked; the window closes afterwards
    Destroyed,       // the window is gone; the last event of a window
  };
  Kind kind;
  bool focused = false;
};

// Why a navigation failed, in an engine-neutral list; the numbers are the list's own and stay.
enum class WebErrorStatus : std::uint8_t {
  Unknown = 0,
  CertificateCommonNameIsIncorrect = 1,
  CertificateExpired = 2,
  ClientCertificateContainsErrors = 3,
  CertificateRevoked = 4,
  CertificateIsInvalid = 5,
  ServerUnreachable = 6,
  Timeout = 7,
  ErrorHttpInvalidServerResponse = 8,
  ConnectionAborted = 9,
  ConnectionReset = 10,
  Disconnected = 11,
  CannotConnect = 12,
  HostNameNotResolved = 13,
  OperationCanceled = 14,
  RedirectFailed = 15,
  UnexpectedError = 16,
};

// A failed top-level navigation, as the engine reports it.
struct LoadFailure {
  std::string uri;     // the address that failed
  std::string domain;  // the engine's error domain, e.g. "WebKitNetworkError"
  int code = 0;        // the engine's error code within that domain
  std::string message;
  // Cancelled or replaced by another navigation, turned into a download or stopped by a policy
  // decision: no failure of the page, nothing to show.
  bool cancelled = false;
  WebErrorStatus status = WebErrorStatus::Unknown;
};

// The engine's web view, handed to a routine queued with Window::with_webview. Valid only
// during that routine and in the handlers it installs, on the main thread.
class PlatformWebView {
 public:
  virtual ~PlatformWebView() = default;
  // WebKitWebView* on the GTK backend; the headless window's record on the headless backend.
  [[nodiscard]] virtual void* native_handle() = 0;
  // Called on the main thread after each failed top-level navigation, for the web view's life.
  virtual void on_load_failed(
      std::function<void(PlatformWebView&, const LoadFailure&)> handler) = 0;
  // Shows `html` in place of the page that failed to load from `failed_uri`.
  virtual void load_alternate_html(std::string_view html, std::string_view failed_uri) = 0;
  // Shows `html` as a new document at about:blank: it has no base address and an opaque origin,
  // so it holds nothing of the page it replaces.
  virtual void load_html(std::string_view html) = 0;
};

// What the read-only window queries report, taken in one trip to the main loop.
struct WindowFacts {
  std::string title;
  bool visible = false, focused = false, maximized = false, minimized = false, fullscreen = false,
       decorated = true, resizable = true;
  LogicalSize inner_size, outer_size;
  LogicalPosition inner_position, outer_position;
  double scale_factor = 1;
};

class Window {
 public:
  [[nodiscard]] const std::string& label() const;

  [[nodiscard]] std::expected<void, Error> show() const;
  [[nodiscard]] std::expected<void, Error> hide() const;
  [[nodiscard]] std::expected<void, Error> set_focus() const;
  [[nodiscard]] std::expected<void, Error> close() const;
  [[nodiscard]] std::expected<void, Error> maximize() const;
  [[nodiscard]] std::expected<void, Error> unmaximize() const;
  [[nodiscard]] std::expected<void, Error> minimize() const;
  [[nodiscard]] std::expected<void, Error> set_fullscreen(bool on) const;
  [[nodiscard]] std::expected<void, Error> set_decorations(bool on) const;
  [[nodiscard]] std::expected<void, Error> center() const;
  [[nodiscard]] std::expected<void, Error> set_title(std::string title) const;
  [[nodiscard]] std::expected<void, Error> set_size(LogicalSize size) const;

  [[nodiscard]] std::expected<bool, Error> is_visible() const;
  [[nodiscard]] std::expected<LogicalSize, Error> inner_size() const;
  [[nodiscard]] std::expected<WindowFacts, Error> facts() const;

  // The web view's current address: the page whose document was last committed.
  [[nodiscard]] std::expected<std::string, Error> url() const;
  [[nodiscard]] std::expected<void, Error> navigate(const orvel::platform::Url& url) const;
  // Runs script in the top frame; no result is read back.
  [[nodiscard]] std::expected<void, Error> eval(std::string script) const;
  // Clears all browsing data of the web view's session. Navigations and scripts asked after it
  // run once the clearing has finished.
  [[nodiscard]] std::expected<void, Error> clear_browsing_data() const;

  // Calls `handler` on the main thread for every event of this window while it lives.
  void on_window_event(std::function<void(const WindowEvent&)> handler) const;
  // Queues `routine` to the main loop, where it runs once with the engine's web view (also when
  // asked on the main thread). Fails only when the window or the loop is gone.
  [[nodiscard]] std::expected<void, Error> with_webview(
      std::move_only_function<void(PlatformWebView&)> routine) const;

  friend bool operator==(const Window& a, const Window& b) { return a.state_ == b.state_; }

  explicit Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}
  [[nodiscard]] const std::shared_ptr<detail::WindowState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::WindowState> state_;
};

}  // namespace deskview
