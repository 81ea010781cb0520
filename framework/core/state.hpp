// The application's shared state behind AppHandle, Window and Resolver.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <asio/thread_pool.hpp>

#include "bridge.hpp"
#include "deskview/app.hpp"
#include "deskview/context.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window.hpp"
#include "main_loop.hpp"
#include "native.hpp"

namespace deskview::detail {

struct AppState;

// Lets a map keyed by std::string be searched with a string_view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

struct WindowState : std::enable_shared_from_this<WindowState> {
  WindowState(std::string label, std::shared_ptr<MainLoop> loop, std::weak_ptr<AppState> app)
      : label(std::move(label)), loop(std::move(loop)), app(std::move(app)) {}

  const std::string label;
  const std::shared_ptr<MainLoop> loop;
  const std::weak_ptr<AppState> app;

  // Main thread only. Null once the window is destroyed.
  std::unique_ptr<NativeWindow> native;
  // Set on the main thread when the window is destroyed; read anywhere to fail fast.
  std::atomic<bool> destroyed{false};

  std::mutex handlers_mutex;
  std::vector<std::function<void(const WindowEvent&)>> handlers;

  // Main thread only: the calling page's address; the committed address changes seldom, calls
  // come often.
  AddressCache caller_address;
};

// Event listeners by web view, then by event name.
class EventRegistry {
 public:
  void listen(const std::string& webview, const std::string& event, std::uint64_t id);
  void unlisten(const std::string& webview, const std::string& event, std::uint64_t id);
  void forget(const std::string& webview);  // its page is gone
  // (web view label, listener ids) for `event`, optionally only in one web view.
  [[nodiscard]] std::vector<std::pair<std::string, std::vector<std::uint64_t>>> targets(
      const std::string& event, const std::string* only_webview) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::set<std::uint64_t>>> listeners_;
};

using GroupHandler = std::function<bool(std::string_view, Invoke)>;

// The code the application ends with. The first request counts: exit(code) from any thread, or 0
// when the last window has closed; it is recorded at once, so a request that the loop has not
// yet acted on is not overtaken by a window that closes meanwhile.
class ExitRequest {
 public:
  void request(int code) {
    std::lock_guard lock(mutex_);
    if (!code_) code_ = code;
  }
  [[nodiscard]] std::optional<int> requested() const {
    std::lock_guard lock(mutex_);
    return code_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<int> code_;
};

struct AppState : std::enable_shared_from_this<AppState> {
  AppState(AppContext context, std::shared_ptr<MainLoop> loop, std::unique_ptr<Backend> backend)
      : context(std::move(context)), loop(std::move(loop)), backend(std::move(backend)) {}
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const AppContext context;
  const std::shared_ptr<MainLoop> loop;
  const std::unique_ptr<Backend> backend;  // main thread only

  std::string invoke_key;
  std::vector<std::string> page_scripts;
  InvokeHandler handler;
  SetupHook setup;
  // Fixed once built: the groups by name, and the commands of those with a table by full name.
  std::map<std::string, GroupHandler, std::less<>> groups;
  std::unordered_map<std::string, std::function<void(Invoke)>, TextHash, std::equal_to<>> commands;

  std::mutex managed_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> managed;

  mutable std::mutex windows_mutex;
  std::vector<std::shared_ptr<WindowState>> windows;  // in build order

  EventRegistry events;

  // Made by their first task.
  std::once_flag workers_started;
  std::unique_ptr<asio::thread_pool> workers;
  std::once_flag blocking_started;
  std::unique_ptr<asio::thread_pool> blocking;

  ExitRequest exit;
};

struct BuilderAccess {
  static AppBuilder& self(AppBuilder& b) { return b; }
  static std::string& key(AppBuilder& b) { return b.invoke_key_; }
  static std::vector<std::string>& scripts(AppBuilder& b) { return b.page_scripts_; }
  static InvokeHandler& handler(AppBuilder& b) { return b.handler_; }
  static SetupHook& setup(AppBuilder& b) { return b.setup_; }
};

// Assembles the application over a backend: called by each backend's AppBuilder::build.
[[nodiscard]] App assemble(AppBuilder& builder, AppContext context, std::shared_ptr<MainLoop> loop,
                           std::unique_ptr<Backend> backend);

// Main thread: a window event from the backend. Destroyed ends the window's life.
void on_window_event(WindowState& window, const WindowEvent& event);
// Main thread: a new document was committed in the window's web view.
void on_document_committed(WindowState& window);

// Posts `op` for the native window without waiting; dropped when the window is gone.
void post_to_window(const std::shared_ptr<WindowState>& window,
                    std::move_only_function<void(NativeWindow&)> op);

// The script that hands an event to the page API's listeners.
[[nodiscard]] std::string delivery_script(std::string_view event,
                                          const std::vector<std::uint64_t>& ids,
                                          const OrderedJson& payload);

}  // namespace deskview::detail
