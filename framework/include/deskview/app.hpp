// The application: builder, run, and the handle that commands and threads share.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "deskview/context.hpp"
#include "deskview/error.hpp"
#include "deskview/json.hpp"
#include "deskview/window.hpp"

namespace asio {
class thread_pool;
}

namespace deskview {

namespace detail {
struct AppState;
struct BuilderAccess;
}  // namespace detail

class Invoke;
class App;

// Takes every own command that passed the key and capability checks, on the main thread.
// Returns false, without answering, when it has no command of that name; the framework then
// rejects the call with "Command <name> not found".
using InvokeHandler = std::function<bool(Invoke)>;

// A built-in command group answers the commands `plugin:<name>|<command>`. The handler gets the
// bare command name; it returns false, without answering, when the group has no such command.
// A group that lists its commands is found by the bridge through their full names.
struct CommandGroup {
  std::string name;
  std::function<bool(std::string_view command, Invoke invoke)> handler;
  std::vector<std::pair<std::string, std::function<void(Invoke)>>> commands;
};

// Runs once on the main thread, after the loop has started and before any window exists.
using SetupHook = std::move_only_function<std::expected<void, Error>(App&)>;

// A cheap, copyable, thread-safe reference to the running application.
class AppHandle {
 public:
  [[nodiscard]] const AppContext& context() const;
  [[nodiscard]] const AppSettings& config() const;
  [[nodiscard]] const PackageRecord& package() const;

  // Managed state by type: the first registration of a type is kept, later ones are dropped
  // (and give false). The value lives as long as the application.
  template <class T>
  bool manage(T value) const {
    return manage_erased(typeid(T), std::make_shared<T>(std::move(value)));
  }
  template <class T>
  [[nodiscard]] T* state() const {
    return static_cast<T*>(state_erased(typeid(T)));
  }

  [[nodiscard]] std::optional<Window> window(std::string_view label) const;
  [[nodiscard]] std::vector<Window> windows() const;  // in the order they were built

  // Delivers an event to every listener of that name in every web view (or in the web views of
  // the window labelled `target`). Any thread.
  void emit(std::string_view event, const Json& payload) const;
  void emit_to(std::string_view target, std::string_view event, const Json& payload) const;
  // As emit(), with the payload's object keys in the order they were inserted.
  void emit_ordered(std::string_view event, const OrderedJson& payload) const;

  // Ends the application with `code`: the loop stops, then the process exits. Any thread.
  void exit(int code) const;

  // The async run time: commands run on the worker pool, record work on the blocking pool.
  [[nodiscard]] asio::thread_pool& worker_pool() const;
  [[nodiscard]] asio::thread_pool& blocking_pool() const;

  [[nodiscard]] bool on_main_thread() const;

  explicit AppHandle(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}
  [[nodiscard]] const std::shared_ptr<detail::AppState>& state() const { return state_; }

 private:
  bool manage_erased(std::type_index type, std::shared_ptr<void> value) const;
  [[nodiscard]] void* state_erased(std::type_index type) const;

  std::shared_ptr<detail::AppState> state_;
};

// The built application. Owned by the main thread, which calls run().
class App : public AppHandle {
 public:
  using AppHandle::AppHandle;
  [[nodiscard]] AppHandle handle() const { return *this; }
  // Runs the set-up hook (its error ends the process with "Failed to setup app: <text>"), then
  // the event loop. Ends the process: with 0 when the last window has closed, or with the code
  // that exit() asked for.
  [[noreturn]] void run();
};

class AppBuilder {
 public:
  // Makes the per-run invoke key and the page scripts that carry it.
  AppBuilder();

  AppBuilder& invoke_handler(InvokeHandler handler);
  AppBuilder& setup(SetupHook hook);

  // Creates the event loop on the calling (main) thread, registers the built-in command groups
  // and the channel-data command, and takes over the context. Defined by the backend library
  // that is linked (deskview for GTK, deskview_headless for tests).
  [[nodiscard]] std::expected<App, Error> build(AppContext context);

 private:
  friend struct detail::BuilderAccess;
  std::string invoke_key_;
  std::vector<std::string> page_scripts_;  // the page API script(s) with the key filled in
  InvokeHandler handler_;
  SetupHook setup_;
};

}  // namespace deskview
