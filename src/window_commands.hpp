// The page's window commands: change the calling window, open a further window, start a second
// instance of the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "deskview/async.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window.hpp"

namespace orvel::shell {

// The size that the op "size" sets: 1280 x 800 by default, within 320..7680 x 240..4320.
[[nodiscard]] deskview::LogicalSize window_ctl_size(std::optional<double> width,
                                                    std::optional<double> height);
// The inner size of a new window: 1280 x 800 by default, within 480..7680 x 360..4320.
[[nodiscard]] deskview::LogicalSize new_window_size(std::optional<double> width,
                                                    std::optional<double> height);

// The initialization script of every further window: the built-in start address as
// window.__OV_PANEL_URL, then the desktop bridge script.
[[nodiscard]] std::string window_init_script(std::string_view start_address,
                                             std::string_view desktop_bridge);

// Async: run on the worker pool.
[[nodiscard]] deskview::TaskResult orvel_window_ctl(deskview::Invoke& call);
[[nodiscard]] deskview::TaskResult orvel_open_window(deskview::Invoke& call);
// Sync: runs on the thread that delivered the call.
[[nodiscard]] deskview::TaskResult orvel_open_app_window(deskview::Invoke& call);

}  // namespace orvel::shell
