// The command bridge: a page message in, its checks, the dispatch, and the one-shot answer.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "deskview/invoke.hpp"
#include "orvel/platform/url.hpp"

namespace deskview::detail {

struct AppState;
struct WindowState;

// Where a page call's answer goes. The envelope is the JSON text {"ok":value} or {"err":value}.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // Called at most once, on any thread.
  virtual void send(std::string envelope) = 0;
};

// The parse of the last address asked for, reused while the text stays the same: the parse of a
// text never changes, so the answer is always that of the address given.
class AddressCache {
 public:
  [[nodiscard]] const std::optional<orvel::platform::Url>& parse(std::string_view text);

 private:
  bool filled_ = false;
  std::string text_;
  std::optional<orvel::platform::Url> url_;
};

struct ReplyState {
  explicit ReplyState(std::unique_ptr<ReplySink> sink) : sink(std::move(sink)) {}
  std::mutex mutex;
  std::unique_ptr<ReplySink> sink;
  bool answered = false;
};

struct InvokeAccess {
  static Invoke make(AppHandle app, std::optional<Window> window, std::string webview_label,
                     std::string url, std::string command, Payload payload,
                     std::shared_ptr<ReplyState> reply) {
    return Invoke(std::move(app), std::move(window), std::move(webview_label), std::move(url),
                  std::move(command), std::move(payload), Resolver(std::move(reply)));
  }
  static const std::shared_ptr<ReplyState>& reply(const Invoke& call) {
    return call.resolver_.state_;
  }
};

// Main thread: one call that the page API of `window` posted, as its text (see call_text.hpp),
// with the address of the page that the engine has committed there, and where its answer goes.
// The key is checked, then the capability, then the arguments are read and the command runs.
// A call with a wrong key is not answered: its sink comes back, for the backend to hold as long
// as the page that posted it (a reply the engine sees let go answers the page).
[[nodiscard]] std::unique_ptr<ReplySink> on_page_call(WindowState& window, std::string_view text,
                                                      std::string page,
                                                      std::unique_ptr<ReplySink> sink);

// The reply envelope texts.
[[nodiscard]] std::string ok_envelope(const Json& value);
[[nodiscard]] std::string err_envelope(const Json& error);

inline constexpr std::string_view plugin_prefix = "plugin:";

// The framework's internal channel-data command, exempt from the capability check.
inline constexpr std::string_view channel_data_command = "plugin:__deskview|fetch_channel_data";

[[nodiscard]] bool is_local_frontend(const orvel::platform::Url& page);

}  // namespace deskview::detail
