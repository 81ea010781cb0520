// The window side: the GtkWindow that holds the web view, its signals and operations.
#include "gtk_window.hpp"

#include <cmath>
#include <tuple>
#include <utility>

#include "window_checks.hpp"

#include "drop_guard.hpp"

namespace deskview::gtk {
namespace {

// Rounds to the nearest whole pixel, halves away from zero: 799.5 becomes 800, where a plain cast
// would give 799.
int pixels(double logical) {
  return static_cast<int>(std::lround(logical));
}

}  // namespace

// The order matters: scripts, web view, window, then the C++ object, its signals, and last the
// first load. The only error returned here comes before any widget exists, so nothing has to be
// undone.
std::expected<std::unique_ptr<detail::NativeWindow>, Error> GtkWindowView::create(
    const detail::NativeWindowSpec& spec, detail::WindowState& state, WebKitWebContext* context) {
  const WindowSettings& s = spec.settings;
  auto scripts = make_scripts(spec);
  if (!scripts)
    return std::unexpected(Error(ErrorCode::Engine, "cannot register the command channel"));

  // The context and the content manager can be given to a web view only at construction, so the
  // scripts must be complete by now.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", scripts.get(), nullptr));
  // GTK itself holds a reference to a toplevel until it is destroyed; dropping our pointers would
  // not close the window, so the destructor destroys it explicitly.
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, s.title.c_str());
  gtk_window_set_default_size(window, pixels(s.inner_size.width), pixels(s.inner_size.height));
  if (s.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = pixels(s.min_inner_size->width);
    geometry.min_height = pixels(s.min_inner_size->height);
    // Only the minimum size is flagged as set, so GTK ignores the zeroed rest of the structure.
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_focus_on_map(window, s.focused);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (!s.drag_drop) keep_dropped_items_in_page(view);
  if (s.maximized) gtk_window_maximize(window);

  // The constructor is private, out of reach of make_unique. From here on the destructor cleans up
  // the window.
  std::unique_ptr<GtkWindowView> self(new GtkWindowView(state, window, view, scripts.get()));
  self->committed_uri_ = spec.first_url;  // until the first document commits
  // Connected before the load below, so that its first load-changed is seen and provisional_ is
  // right from the start.
  self->connect_signals();
  // Showing a window does not show its children, so the view is shown even when the window stays
  // hidden; a later show() then needs to touch only the window.
  gtk_widget_show(GTK_WIDGET(view));
  if (s.visible) gtk_widget_show(GTK_WIDGET(window));
  // Presenting also makes a hidden window visible, so it is limited to windows that are meant to
  // be seen.
  if (s.visible && s.focused) gtk_window_present(window);
  webkit_web_view_load_uri(view, spec.first_url.c_str());
  return self;
}

// Takes references of its own, so the three pointers stay valid after GTK has destroyed the
// widgets.
GtkWindowView::GtkWindowView(detail::WindowState& state, GtkWindow* window, WebKitWebView* view,
                             WebKitUserContentManager* scripts)
    : state_(state),
      window_(GObjectPtr<GtkWindow>::ref(window)),
      view_(GObjectPtr<WebKitWebView>::ref(view)),
      scripts_(GObjectPtr<WebKitUserContentManager>::ref(scripts)) {}

// The handlers go first: destroying the window emits "destroy", and on_destroy would otherwise
// report an event from a view that is half gone. The references themselves are released after this
// body.
GtkWindowView::~GtkWindowView() {
  g_signal_handlers_disconnect_by_data(scripts_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void GtkWindowView::connect_signals() {
  connect_webview_signals();
  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_.get(), "notify::is-active", G_CALLBACK(on_active_changed), this);
}

// Returning FALSE lets GTK go on to its default, which destroys the window and so leads to
// on_destroy.
gboolean GtkWindowView::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  detail::on_window_event(self.state_, {WindowEvent::Kind::CloseRequested});
  return FALSE;
}

void GtkWindowView::on_destroy(GtkWidget*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  // Set before the event goes out, so that if the event leads to the view's deletion, the
  // destructor does not destroy the window a second time.
  self.destroyed_ = true;
  detail::on_window_event(self.state_, {WindowEvent::Kind::Destroyed});
}

void GtkWindowView::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  // The notification carries no value, so the property is read back from the window.
  const bool active = gtk_window_is_active(self.window_.get());
  detail::on_window_event(self.state_, {WindowEvent::Kind::Focus, active});
}

std::expected<void, Error> GtkWindowView::show() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  gtk_widget_show(GTK_WIDGET(window_.get()));
  return {};
}
void GtkWindowView::hide() {
  gtk_widget_hide(GTK_WIDGET(window_.get()));
}
std::expected<void, Error> GtkWindowView::set_focus() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  // Presenting raises the window and shows it if it was hidden, besides asking for focus.
  gtk_window_present(window_.get());
  return {};
}
std::expected<void, Error> GtkWindowView::close() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  // Acts like the window manager's close button: "delete-event" comes first, so on_delete reports
  // CloseRequested before the window is destroyed.
  gtk_window_close(window_.get());
  return {};
}
std::expected<void, Error> GtkWindowView::maximize() {
  // This check begins with usable_window, so a window in destruction yields WindowClosed here too.
  if (auto supported = window_manager_supports(window_.get(), WmState::Maximized); !supported)
    return supported;
  gtk_window_maximize(window_.get());
  return {};
}
std::expected<void, Error> GtkWindowView::unmaximize() {
  if (auto supported = window_manager_supports(window_.get(), WmState::Maximized); !supported)
    return supported;
  gtk_window_unmaximize(window_.get());
  return {};
}
void GtkWindowView::minimize() {
  gtk_window_iconify(window_.get());
}

std::expected<void, Error> GtkWindowView::set_fullscreen(bool on) {
  if (auto supported = window_manager_supports(window_.get(), WmState::Fullscreen); !supported)
    return supported;
  if (on)
    gtk_window_fullscreen(window_.get());
  else
    gtk_window_unfullscreen(window_.get());
  return {};
}

std::expected<void, Error> GtkWindowView::set_decorations(bool on) {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  gtk_window_set_decorated(window_.get(), on);
  return {};
}

// Centers in the monitor's work area, which leaves out panels. With an area of 1920x1048 at (0,
// 32) and an 800x600 window, x is (1920 - 800) / 2 = 560 and y is 32 + (1048 - 600) / 2 = 256.
std::expected<void, Error> GtkWindowView::center() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  GtkWindow* w = window_.get();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w));
  // A window not yet realized has no GdkWindow, so no monitor can be found from it and the primary
  // one is used. A display may have no primary monitor either, hence the further fallback to the
  // first.
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface)
                                : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor)
    return std::unexpected(Error(ErrorCode::Engine, "no monitor to center the window on"));
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  // The exchange empties requested_size_, so it serves one call; a later center() uses the size
  // GTK reports, which may have changed since through the user.
  gtk_window_get_size(w, &width, &height);
  // A size just asked for is not the window's yet: the window manager answers later.
  if (requested_size_) std::tie(width, height) = *std::exchange(requested_size_, std::nullopt);
  gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

void GtkWindowView::set_title(const std::string& title) {
  gtk_window_set_title(window_.get(), title.c_str());
}

std::expected<void, Error> GtkWindowView::set_size(LogicalSize size) {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  // Checked before anything changes: a refused size leaves both the window and requested_size_ as
  // they were.
  auto pixels = window_pixels(size);
  if (!pixels) return std::unexpected(pixels.error());
  gtk_window_resize(window_.get(), pixels->first, pixels->second);
  requested_size_ = *pixels;
  return {};
}

// Read afresh from GTK at every call. Before the window is realized there is no frame to measure,
// so the outer size and position equal the inner ones, and minimized and fullscreen keep their
// initial values.
WindowFacts GtkWindowView::facts() {
  GtkWindow* w = window_.get();
  WindowFacts f;
  // GTK returns null for a window without a title, and a std::string must not be assigned null.
  if (const char* title = gtk_window_get_title(w)) f.title = title;
  f.visible = gtk_widget_get_visible(GTK_WIDGET(w));
  f.focused = gtk_window_is_active(w);
  f.maximized = gtk_window_is_maximized(w);
  f.decorated = gtk_window_get_decorated(w);
  f.resizable = gtk_window_get_resizable(w);
  f.scale_factor = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(w, &width, &height);
  gtk_window_get_position(w, &x, &y);
  f.inner_size = {double(width), double(height)};
  f.outer_size = f.inner_size;
  f.inner_position = f.outer_position = {double(x), double(y)};
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w))) {
    const GdkWindowState state = gdk_window_get_state(surface);
    f.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    f.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    GdkRectangle frame;
    // The frame extents include the window manager's decorations, so they replace the provisional
    // outer values set above.
    gdk_window_get_frame_extents(surface, &frame);
    f.outer_size = {double(frame.width), double(frame.height)};
    f.outer_position = {double(frame.x), double(frame.y)};
  }
  return f;
}

}  // namespace deskview::gtk
