/*
 * Checks made before a window operation, so that a caller gets an error where the toolkit would
 * silently do nothing. The window checks build on each other, and the size check stands alone.
 */
#include "window_checks.hpp"

#include <cmath>
#include <string>

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace deskview::gtk {
namespace {

// X11 windows are at most this wide and high.
constexpr double max_pixels = 32767;

}  // namespace

std::expected<void, Error> usable_window(GtkWindow* window) {
  if (gtk_widget_in_destruction(GTK_WIDGET(window)))
    return std::unexpected(Error(ErrorCode::WindowClosed, "the window is being destroyed"));
  return {};
}

std::expected<void, Error> window_manager_supports(GtkWindow* window, WmState state) {
  if (auto usable = usable_window(window); !usable) return usable;
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  if (screen && GDK_IS_X11_SCREEN(screen)) {
    // The vertical hint stands for maximizing as a whole; the horizontal one is not asked for.
    const char* hint =
        state == WmState::Maximized ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_FULLSCREEN";
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string(hint)))
      return std::unexpected(
          Error(ErrorCode::Engine, state == WmState::Maximized
                                       ? "the window manager cannot maximize"
                                       : "the window manager cannot go full screen"));
  }
#endif
  return {};
}

std::expected<std::pair<int, int>, Error> window_pixels(LogicalSize size) {
  // Rounding comes before the range check, so 0.5 becomes 1 and passes while 0.4 becomes 0 and
  // fails. NaN and infinity are refused as well, since converting them or an oversized double to
  // int is undefined.
  const double w = std::round(size.width), h = std::round(size.height);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > max_pixels || h > max_pixels)
    return std::unexpected(
        Error(ErrorCode::Engine, "window size out of range: " + std::to_string(size.width) + "x" +
                                     std::to_string(size.height)));
  return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace deskview::gtk
