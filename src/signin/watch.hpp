// The signed-out-elsewhere watch of the main window: the focus re-check and the watcher thread.
#pragma once

#include <string>

#include "deskview/window.hpp"

namespace orvel::shell {

// Attaches the focus re-check to `main_window` and starts the watcher, each with its own copy of
// the window handle and the start address.
void start_signin_watch(const deskview::Window& main_window, const std::string& start_address);

}  // namespace orvel::shell
