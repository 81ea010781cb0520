// What the built-in command groups share: the command table, decoders of the kinds that only
// the groups take, and the window that a command acts on.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/json.hpp"
#include "deskview/window.hpp"
#include "main_loop.hpp"
#include "state.hpp"

namespace deskview::detail {

struct GroupCommand {
  std::string_view name;
  std::function<TaskResult(Invoke&)> run;
};

// A group over a table of commands: each command's reply answers the call; a name the table
// lacks is left unanswered for the bridge.
[[nodiscard]] CommandGroup table_group(std::string name, std::vector<GroupCommand> commands);

// A JSON integer that is not negative, however the parser stored it.
[[nodiscard]] std::optional<std::uint64_t> unsigned_of(const Json& value);

// Runs `op` with the engine's web view of `window` on the main thread (at once when called
// there) and hands back its result; the window's own error when it has closed.
template <class R>
std::expected<R, std::string> on_webview(const Window& window,
                                         std::move_only_function<R(PlatformWebView&)> op) {
  auto w = window.state();
  auto done =
      call_on_main<R>(*w->loop, [w, op = std::move(op)]() mutable -> std::expected<R, Error> {
        if (!w->native) return std::unexpected(Window(w).is_visible().error());  // its closed text
        return op(w->native->webview());
      });
  if (!done) return std::unexpected(done.error().text());
  return std::move(*done);
}

// Framework state of type T that lives as long as the application, made on first use; kept as
// managed state under a type of its own, so no command can ask for it.
template <class T>
T& app_slot(const AppHandle& app) {
  struct Slot {
    std::shared_ptr<T> value;
  };
  if (auto* slot = app.state<Slot>()) return *slot->value;
  (void)app.manage(Slot{std::make_shared<T>()});  // when two race, the first one is kept
  return *app.state<Slot>()->value;
}

[[nodiscard]] Json size_json(LogicalSize size);
[[nodiscard]] Json position_json(LogicalPosition position);

}  // namespace deskview::detail
