// The GTK side of the built-in groups: menus from the menu model, pixbufs from images.
#pragma once

#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "deskview/builtin_groups.hpp"
#include "gobject_ptr.hpp"
#include "group_menu_model.hpp"

namespace deskview::gtk {

[[nodiscard]] GObjectPtr<GdkPixbuf> pixbuf_of(const RgbaImage& image);

// The GtkWindow that holds `view`, or null while it is in none.
[[nodiscard]] GtkWindow* window_of(WebKitWebView* view);

[[nodiscard]] std::expected<void, std::string> popup_gtk_menu(
    const std::shared_ptr<detail::MenuEntry>& menu, WebKitWebView* view, const AppHandle& app,
    const std::string& window);
void set_gtk_menu_bar(const std::shared_ptr<detail::MenuEntry>& menu, WebKitWebView* view,
                      const AppHandle& app, const std::string& window);

}  // namespace deskview::gtk
