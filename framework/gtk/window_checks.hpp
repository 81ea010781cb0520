// What the toolkit can tell before a window operation that would otherwise do nothing.
#pragma once

#include <expected>
#include <utility>

#include <gtk/gtk.h>

#include "deskview/error.hpp"
#include "deskview/window.hpp"

namespace deskview::gtk {

enum class WmState { Maximized, Fullscreen };

// Fails once the window is being destroyed.
[[nodiscard]] std::expected<void, Error> usable_window(GtkWindow* window);
// Fails when the window manager says it cannot put a window in that state (X11 only; elsewhere
// the request is passed on).
[[nodiscard]] std::expected<void, Error> window_manager_supports(GtkWindow* window, WmState state);
// The size in device-independent pixels that the toolkit takes, rounded; fails outside 1..32767.
[[nodiscard]] std::expected<std::pair<int, int>, Error> window_pixels(LogicalSize size);

}  // namespace deskview::gtk
