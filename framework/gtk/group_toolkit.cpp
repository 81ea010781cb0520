// The toolkit of the built-in groups on GTK 3: GDK monitors and pointer, window traits, the
// web inspector, gdk-pixbuf decoding.
#include <cstring>

#include "deskview/builtin_groups.hpp"
#include "group_gtk.hpp"

namespace deskview::gtk {
namespace {

// The cast is unchecked: it relies on native_handle giving the WebKitWebView for every web view
// passed to this toolkit.
WebKitWebView* view_of(PlatformWebView& webview) {
  return static_cast<WebKitWebView*>(webview.native_handle());
}

GdkDisplay* display_of(PlatformWebView& webview) {
  return gtk_widget_get_display(GTK_WIDGET(view_of(webview)));
}

MonitorInfo monitor_info(GdkMonitor* monitor) {
  MonitorInfo info;
  // GDK may know no model, and the name then keeps its default.
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  GdkRectangle area;
  // GDK gives geometry in application pixels, not device pixels: a 3840 by 2160 monitor with scale
  // factor 2 is reported as 1920 by 1080.
  gdk_monitor_get_geometry(monitor, &area);
  info.size = {static_cast<double>(area.width), static_cast<double>(area.height)};
  info.position = {static_cast<double>(area.x), static_cast<double>(area.y)};
  info.scale_factor = gdk_monitor_get_scale_factor(monitor);
  return info;
}

// The pixels of a decoded pixbuf, as 8-bit RGBA rows without padding.
std::expected<RgbaImage, std::string> rgba_of(GdkPixbuf* decoded) {
  // Either way this owner holds one reference and the caller keeps its own: a pixbuf with alpha is
  // shared, one without is copied with an opaque alpha channel. The zeros name a colour to make
  // transparent, which FALSE turns off.
  GObjectPtr<GdkPixbuf> pixbuf =
      gdk_pixbuf_get_has_alpha(decoded)
          ? GObjectPtr<GdkPixbuf>::ref(decoded)
          : GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  // The copy below counts on four channels of one byte each. The null test covers a failed alpha
  // copy.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 ||
      gdk_pixbuf_get_n_channels(pixbuf.get()) != 4)
    return std::unexpected("image: unsupported pixel format");
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
  // Rows in a pixbuf may be padded, so the source advances by stride and the target by row: at
  // width 3 a row is 12 bytes, whatever the stride. Copying only row bytes matters at the end too,
  // since the last row may come without its padding. The width is widened before the
  // multiplication so that it cannot wrap at 32 bits.
  const std::size_t row = std::size_t{image.width} * 4;
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  image.rgba.resize(row * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y)
    std::memcpy(image.rgba.data() + y * row, pixels + y * stride, row);
  return image;
}

// The fallback text serves the case where the loader reported no error and yet produced no pixbuf.
std::string image_error(const ErrorPtr& error) {
  return std::string("image: ") + (error.get() ? error.get()->message : "not an image");
}

// Holds no state: what it tells about windows, monitors and the pointer is asked of GTK and GDK
// afresh on each call.
class GtkToolkit final : public Toolkit {
 public:
  std::expected<RgbaImage, std::string> decode_image(std::span<const std::uint8_t> bytes) override {
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    ErrorPtr error;
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
    // Closed also after a failed write, which the loader requires before it goes.
    ErrorPtr close_error;
    // GLib wants an error slot that is still empty. After a failed write the close reports into a
    // slot of its own, and the caller gets the first error, which is the cause.
    const bool closed =
        gdk_pixbuf_loader_close(loader.get(), written ? error.out() : close_error.out());
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (!written || !closed || !pixbuf) return std::unexpected(image_error(error));
    // The pixels are copied into the result before the loader, and the pixbuf with it, goes at the
    // end of the function.
    return rgba_of(pixbuf);
  }

  std::expected<RgbaImage, std::string> load_image(const std::filesystem::path& path) override {
    ErrorPtr error;
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
    if (!pixbuf) return std::unexpected(image_error(error));
    return rgba_of(pixbuf.get());
  }

  WindowTraits window_traits(PlatformWebView& webview) override {
    WindowTraits traits;
    GtkWindow* window = window_of(view_of(webview));
    // A view outside any window gets the default traits.
    if (!window) return traits;
    traits.closable = gtk_window_get_deletable(window);
    traits.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window));
    // There is a GdkWindow only once the window is realized; until then always_on_top keeps its
    // default.
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window)))
      traits.always_on_top = (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ABOVE) != 0;
    gboolean prefer_dark = FALSE;
    TextPtr theme;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-application-prefer-dark-theme",
                 &prefer_dark, "gtk-theme-name", theme.out(), nullptr);
    // g_object_get hands out a copy of the name, which TextPtr frees, and it can be null.
    // "Adwaita" without the dark preference counts as light.
    const std::string_view name = theme ? theme.get() : "";
    // A dark variant is asked for, or is the theme itself ("Adwaita-dark", "Adwaita:dark").
    traits.dark_theme = prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
    return traits;
  }

  std::vector<MonitorInfo> monitors(PlatformWebView& webview) override {
    GdkDisplay* display = display_of(webview);
    std::vector<MonitorInfo> out;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
      out.push_back(monitor_info(gdk_display_get_monitor(display, i)));
    return out;
  }

  // Empty only when GDK can give no monitor at all.
  std::optional<MonitorInfo> primary_monitor(PlatformWebView& webview) override {
    GdkDisplay* display = display_of(webview);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
      monitor = gdk_display_get_monitor(display, 0);  // no primary configured
    if (!monitor) return std::nullopt;
    return monitor_info(monitor);
  }

  std::optional<MonitorInfo> current_monitor(PlatformWebView& webview) override {
    GtkWindow* window = window_of(view_of(webview));
    GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (!gdk) return std::nullopt;  // not shown yet
    // For a window that spans several monitors, GDK picks the one that shows the largest part of
    // it.
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display_of(webview), gdk);
    if (!monitor) return std::nullopt;
    return monitor_info(monitor);
  }

  std::optional<LogicalPosition> cursor_position(PlatformWebView& webview) override {
    GdkSeat* seat = gdk_display_get_default_seat(display_of(webview));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return std::nullopt;
    int x = 0, y = 0;
    // Root coordinates, the same space as the monitor positions, so the two can be compared
    // directly. The null skips the screen, which is not needed.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return LogicalPosition{static_cast<double>(x), static_cast<double>(y)};
  }

  void toggle_devtools(PlatformWebView& webview) override {
    WebKitWebView* view = view_of(webview);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // WebKit offers its inspector only with the developer extras on. They stay on after the
    // inspector is closed.
    if (!webkit_settings_get_enable_developer_extras(settings))
      webkit_settings_set_enable_developer_extras(settings, TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a web view of its own only while it is open.
    if (webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
  }

  std::optional<WebViewBounds> webview_bounds(PlatformWebView& webview) override {
    GtkWidget* view = GTK_WIDGET(view_of(webview));
    GtkWindow* window = window_of(view_of(webview));
    int x = 0, y = 0;
    // The position is relative to the top-level window and needs a realized view. With a menu bar
    // 28 pixels high above the view, in a window without client-side decorations, the origin is 0,
    // 28.
    if (!window || !gtk_widget_get_realized(view) ||
        !gtk_widget_translate_coordinates(view, GTK_WIDGET(window), 0, 0, &x, &y))
      return std::nullopt;
    return WebViewBounds{{double(x), double(y)},
                         {double(gtk_widget_get_allocated_width(view)),
                          double(gtk_widget_get_allocated_height(view))}};
  }

  std::expected<void, std::string> popup_menu(const std::shared_ptr<detail::MenuEntry>& menu,
                                              PlatformWebView& webview, const AppHandle& app,
                                              const std::string& window) override {
    return popup_gtk_menu(menu, view_of(webview), app, window);
  }

  void set_window_menu(const std::shared_ptr<detail::MenuEntry>& menu, PlatformWebView& webview,
                       const AppHandle& app, const std::string& window) override {
    set_gtk_menu_bar(menu, view_of(webview), app, window);
  }
};

}  // namespace

GtkWindow* window_of(WebKitWebView* view) {
  // For a widget in no window GTK returns the topmost ancestor, which can be the view itself,
  // hence the type check.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

GObjectPtr<GdkPixbuf> pixbuf_of(const RgbaImage& image) {
  // g_bytes_new copies the pixels, so the pixbuf does not depend on `image` afterwards. Rows must
  // be unpadded RGBA, width * 4 bytes each, which is the layout that rgba_of produces.
  BytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));  // the pixbuf refs it
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4));
}

}  // namespace deskview::gtk

// GtkToolkit is local to this source, so callers reach it only through the Toolkit interface.
std::shared_ptr<deskview::Toolkit> deskview::gtk_toolkit() {
  return std::make_shared<gtk::GtkToolkit>();
}
