// The signed-out-elsewhere watch of the main window: the focus re-check and the watcher thread.
#pragma once

#include <chrono>
#include <string>

#include "deskview/window.hpp"

namespace orvel::shell {

inline constexpr std::chrono::milliseconds SIGNIN_WATCH_INTERVAL{1500};

// What the watcher thread and the focus handler each hold a copy of. The address is the start
// address, never the hand-off address.
struct WatchContext {
  deskview::Window window;
  std::string address;
};

// On a marker newer than any acted on: logs, clears the web view's browsing data and loads
// `address`. True while the web view still answers.
[[nodiscard]] bool check_signed_out_elsewhere(const deskview::Window& window,
                                              const std::string& address);

// The watcher thread's body: a check every SIGNIN_WATCH_INTERVAL until one gives false.
void watch_signed_out_elsewhere(WatchContext context);

// The main window's event handler: one check for each focus gained.
void focus_recheck_hook(const WatchContext& context, const deskview::WindowEvent& event);

// Attaches the focus re-check to `main_window` and starts the watcher, each with its own copy of
// the window handle and the start address.
void start_signin_watch(const deskview::Window& main_window, const std::string& start_address);

}  // namespace orvel::shell
