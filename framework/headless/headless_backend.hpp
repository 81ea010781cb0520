// In-memory windows and a loop driven by the test thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "deskview/builtin_groups.hpp"
#include "deskview/headless.hpp"
#include "native.hpp"
#include "state.hpp"

namespace deskview::headless {

// One object serves as both the native window and its web view, so load-failure handlers receive
// this same window as their PlatformWebView.
class HeadlessWindow final : public detail::NativeWindow, public PlatformWebView {
 public:
  HeadlessWindow(const detail::NativeWindowSpec& spec, detail::WindowState& state);

  std::expected<void, Error> show() override;
  void hide() override;
  std::expected<void, Error> set_focus() override;
  std::expected<void, Error> close() override;
  std::expected<void, Error> maximize() override;
  std::expected<void, Error> unmaximize() override;
  // Like set_title, eval and clear_browsing_data, this writes to the record without an ops entry
  // and cannot be made to fail.
  void minimize() override { rec_.minimized = true; }
  std::expected<void, Error> set_fullscreen(bool on) override;
  std::expected<void, Error> set_decorations(bool on) override;
  std::expected<void, Error> center() override;
  void set_title(const std::string& title) override { rec_.title = title; }
  std::expected<void, Error> set_size(LogicalSize size) override;
  [[nodiscard]] WindowFacts facts() override;
  [[nodiscard]] std::string url() override { return rec_.url; }
  void navigate(const std::string& url) override;
  // Scripts are stored, not run, so a test that needs the page's reaction must make it itself, for
  // example with page_call.
  void eval(const std::string& script) override { rec_.evals.push_back(script); }
  void clear_browsing_data() override { ++rec_.cleared_data; }
  [[nodiscard]] PlatformWebView& webview() override { return *this; }

  // Points at the record inside this object, so it is valid only while the window lives.
  [[nodiscard]] void* native_handle() override { return &rec_; }
  void on_load_failed(std::function<void(PlatformWebView&, const LoadFailure&)> handler) override;
  void load_alternate_html(std::string_view html, std::string_view failed_uri) override;
  void load_html(std::string_view html) override;

  // A reference to live data; record() copies it on the main thread for use elsewhere.
  [[nodiscard]] const WindowRecord& rec() const { return rec_; }
  void fail(const LoadFailure& failure);
  void commit(std::string url);
  void fail_operation(const std::string& op, std::optional<std::string> text);

 private:
  // Logs the operation; the error when a test made it fail.
  std::expected<void, Error> attempt(std::string op, std::string_view name);

  // Not owned: it must outlive this window, which reports its close and commit events through it.
  detail::WindowState& state_;
  WindowRecord rec_;
  // Maps an operation's bare name to its error text. The transparent comparator lets attempt look
  // up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> failing_;
  std::vector<std::function<void(PlatformWebView&, const LoadFailure&)>> load_failed_;
};

// Creates the windows and runs the loop. wake, quit_loop and quit take the mutex, so other threads
// may call them.
class HeadlessBackend final : public detail::Backend {
 public:
  [[nodiscard]] std::expected<std::unique_ptr<detail::NativeWindow>, Error> create_window(
      const detail::NativeWindowSpec& spec, detail::WindowState& state) override;
  void run_loop() override;
  void quit_loop() override;
  std::vector<CommandGroup> groups() override { return builtin_command_groups(plain_toolkit()); }

  // Wakes a waiting run_loop / pump; any thread.
  void wake();
  // Main thread: runs posted work until `done` holds; false after a generous limit.
  bool pump(const std::function<bool()>& done);
  [[nodiscard]] bool quit() const;

  // Must come before run_loop or pump, which use the loop pointer without a null check.
  void attach(std::shared_ptr<detail::MainLoop> loop) { loop_ = std::move(loop); }
  void fail_builds(std::optional<std::string> text) { failing_builds_ = std::move(text); }

 private:
  // Not covered by the mutex; fail_window_builds sets it on the main thread.
  std::optional<std::string> failing_builds_;
  std::shared_ptr<detail::MainLoop> loop_;
  // Guards signalled_ and quit_ only; mutable so that the const quit() can lock it.
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  // Set by a wake and cleared by the waiter that consumes it.
  bool signalled_ = false;
  // Stays true once set.
  bool quit_ = false;
};

}  // namespace deskview::headless
