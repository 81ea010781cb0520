// GTK menus built from the menu model: a popup at the pointer, or a window's menu bar. Widgets
// are made anew each time a menu is shown, so one model item can appear in many places.
#include <utility>

#include "group_gtk.hpp"
#include "state.hpp"

namespace deskview::gtk {
namespace {

using detail::MenuEntry;
using detail::MenuKind;
using detail::PredefinedItem;

// The top-level window carries its bar and its accelerator group under these keys, so a later
// set_gtk_menu_bar finds both and refills the same bar. The bar is stored as a plain pointer,
// since the box that holds it owns it; the group is stored with an unref.
constexpr const char* bar_key = "deskview-menu-bar";
constexpr const char* accels_key = "deskview-menu-accels";

// What a click on one widget needs; freed with the widget's handler.
struct ItemLink {
  // Weak, so that a widget still on screen keeps neither the application nor the model alive;
  // on_activate does nothing once either is gone.
  std::weak_ptr<detail::AppState> app;
  std::weak_ptr<MenuEntry> entry;
  std::string window;
};

// What is the same for a whole menu tree: build_item and fill hand it down through nested
// submenus, and each clickable item copies its ItemLink from it.
struct Build {
  std::weak_ptr<detail::AppState> app;
  std::string window;
  GtkAccelGroup* accels = nullptr;  // a window menu bar's: accelerators work there
};

// Null stands for an item without a WebKit command. The names are string literals, so on_activate
// can capture the bare pointer in its callback.
const char* editing_command(PredefinedItem item) {
  switch (item) {
    case PredefinedItem::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case PredefinedItem::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case PredefinedItem::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case PredefinedItem::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case PredefinedItem::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case PredefinedItem::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    default:
      return nullptr;
  }
}

void on_activate(GtkMenuItem*, gpointer data) {
  const auto* link = static_cast<const ItemLink*>(data);
  // Both are held to the end of the call, so the entry stays valid even if the click makes the
  // application replace this menu.
  auto state = link->app.lock();
  auto entry = link->entry.lock();
  if (!state || !entry) return;
  AppHandle app(std::move(state));
  if (entry->kind == MenuKind::Predefined && detail::is_edit_action(entry->predefined)) {
    if (auto w = app.window(link->window)) {
      const char* command = editing_command(entry->predefined);
      (void)w->with_webview([command](PlatformWebView& v) {
        webkit_web_view_execute_editing_command(static_cast<WebKitWebView*>(v.native_handle()),
                                                command);
      });
    }
    // An editing item ends here even when its window is gone; it is not passed on to
    // menu_item_activated.
    return;
  }
  detail::menu_item_activated(app, *entry, link->window);
}

// A single character is lowered first, as GTK keeps accelerator keys in lower case and Shift is a
// modifier: "K" gives the value of k. "PageUp" is looked up as "Page_Up", and "F5" matches nothing
// in the table and goes to GDK unchanged.
guint keyval_of(const std::string& key) {
  if (key.size() == 1) return gdk_unicode_to_keyval(g_ascii_tolower(key[0]));
  static constexpr std::pair<std::string_view, const char*> renamed[] = {
      {"Enter", "Return"},   {"Space", "space"},        {"Backspace", "BackSpace"},
      {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"}, {"Plus", "plus"},
      {"Minus", "minus"}};
  for (const auto& [ours, gdk] : renamed)
    if (key == ours) return gdk_keyval_from_name(gdk);
  return gdk_keyval_from_name(key.c_str());  // Tab, Escape, Home, Up, F5... share GDK's names
}

// The flags are gathered in an int because C++ does not turn the result of | back into the enum.
// Ctrl with Shift gives GDK_CONTROL_MASK | GDK_SHIFT_MASK.
GdkModifierType modifiers_of(const detail::Accelerator& a) {
  int mods = 0;
  if (a.ctrl) mods |= GDK_CONTROL_MASK;
  if (a.shift) mods |= GDK_SHIFT_MASK;
  if (a.alt) mods |= GDK_MOD1_MASK;
  if (a.super) mods |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mods);
}

// Declared ahead because build_item and fill call each other, one round for each level of submenu.
void fill(GtkMenuShell* shell, const Build& build, const MenuEntry& menu);

// An item with an image before its label.
GtkWidget* icon_item(const MenuEntry& entry, GtkWidget** label) {
  // A menu item holds a single child, so the image and the label share a box. The label is handed
  // back separately, since the item's child is then the box and build_item needs the label for the
  // shortcut.
  GtkWidget* item = gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (entry.icon) {
    constexpr int side = 16;
    auto pixbuf = pixbuf_of(entry.icon->image);
    // Stretched to a square whatever its shape: a 32 by 64 image also becomes 16 by 16. The image
    // widget keeps its own reference, so both pixbuf owners may let go at the end of the block.
    auto scaled = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(pixbuf.get(), side, side, GDK_INTERP_BILINEAR));
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(scaled.get()), FALSE, FALSE, 0);
  }
  *label = gtk_accel_label_new(entry.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(*label), 0);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(*label), item);
  gtk_box_pack_start(GTK_BOX(box), *label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  return item;
}

GtkWidget* build_item(const Build& build, const std::shared_ptr<MenuEntry>& entry) {
  // Only the separator has a widget of its own; other predefined items take the default case below
  // and show their text.
  if (entry->kind == MenuKind::Predefined && entry->predefined == PredefinedItem::Separator)
    return gtk_separator_menu_item_new();
  GtkWidget* label = nullptr;
  GtkWidget* item = nullptr;
  switch (entry->kind) {
    case MenuKind::Check:
      item = gtk_check_menu_item_new_with_label(entry->text.c_str());
      // Before the handler is connected: setting the state activates the item.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry->checked);
      break;
    case MenuKind::Icon:
      item = icon_item(*entry, &label);
      break;
    default:
      item = gtk_menu_item_new_with_label(entry->text.c_str());
  }
  // For items made with a label the child is the accel label that GTK created; an icon item has
  // already set its own.
  if (!label) label = gtk_bin_get_child(GTK_BIN(item));
  gtk_widget_set_sensitive(item, entry->enabled);

  // Nested menus get the bar's accelerator group too. The early return leaves a submenu without
  // shortcut and click handler: it opens, and only the items in it act.
  if (entry->kind == MenuKind::Submenu) {
    GtkWidget* submenu = gtk_menu_new();
    if (build.accels) gtk_menu_set_accel_group(GTK_MENU(submenu), build.accels);
    fill(GTK_MENU_SHELL(submenu), build, *entry);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return item;
  }
  if (entry->accelerator) {
    const guint key = keyval_of(entry->accelerator->key);
    const GdkModifierType mods = modifiers_of(*entry->accelerator);
    // The shortcut is written beside the text in every menu, but the key itself is bound only when
    // there is a group. In a popup Ctrl+C is therefore just a hint.
    if (GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
    if (build.accels && key)
      gtk_widget_add_accelerator(item, "activate", build.accels, key, mods, GTK_ACCEL_VISIBLE);
  }
  g_signal_connect_data(
      item, "activate", G_CALLBACK(on_activate), new ItemLink{build.app, entry, build.window},
      [](gpointer data, GClosure*) { delete static_cast<ItemLink*>(data); }, GConnectFlags{});
  return item;
}

// Appends in model order and removes nothing, so a shell that is filled again must be emptied
// first, as set_gtk_menu_bar does.
void fill(GtkMenuShell* shell, const Build& build, const MenuEntry& menu) {
  for (const auto& item : menu.items) gtk_menu_shell_append(shell, build_item(build, item));
}

// A button press at the pointer, as the trigger that GTK's popup wants for its grab.
GdkEvent* press_at(GdkWindow* window, GdkDevice* pointer, int x, int y) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  // gdk_event_free drops a reference on the window, so the event has to be given one of its own.
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.time = gtk_get_current_event_time();
  event->button.x = x;
  event->button.y = y;
  event->button.button = 3;
  gdk_event_set_device(event, pointer);
  return event;
}

}  // namespace

// Everything that can fail is checked before a widget is made. Success means that the menu was put
// up, not that an item was chosen: clicks arrive later, through on_activate.
std::expected<void, std::string> popup_gtk_menu(const std::shared_ptr<MenuEntry>& menu,
                                                WebKitWebView* view, const AppHandle& app,
                                                const std::string& window) {
  GtkWindow* top = window_of(view);
  GdkWindow* gdk = top ? gtk_widget_get_window(GTK_WIDGET(top)) : nullptr;
  if (!gdk || !gtk_widget_get_visible(GTK_WIDGET(top)))
    return std::unexpected("menu: the window is not shown");
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::unexpected("menu: there is no pointer");

  GtkWidget* popup = gtk_menu_new();
  fill(GTK_MENU_SHELL(popup), {app.state(), window, nullptr}, *menu);
  gtk_widget_show_all(popup);
  gtk_menu_attach_to_widget(GTK_MENU(popup), GTK_WIDGET(view), nullptr);
  // Gone once closed; later, since an item's click comes after the menu closes.
  g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     g_idle_add(
                         [](gpointer w) -> gboolean {
                           // Takes over the reference added when the idle call was queued. It
                           // keeps the pointer valid even if the view, to which the menu is
                           // attached, has been destroyed in between.
                           auto menu = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(w));
                           gtk_widget_destroy(menu.get());
                           return G_SOURCE_REMOVE;
                         },
                         g_object_ref(shell));
                   }),
                   nullptr);

  int x = 0, y = 0;
  gdk_window_get_device_position(gdk, pointer, &x, &y, nullptr);
  // In the coordinates of the top-level's GDK window, like the position just read. With the
  // pointer at 120, 80 the menu's top left corner is put on the pixel at 120, 80.
  const GdkRectangle at{x, y, 1, 1};
  const EventPtr trigger(press_at(gdk, pointer, x, y));
  gtk_menu_popup_at_rect(GTK_MENU(popup), gdk, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         trigger.get());
  return {};
}

// The first call for a window rebuilds its content around a new bar; later calls only exchange the
// items in that bar.
void set_gtk_menu_bar(const std::shared_ptr<MenuEntry>& menu, WebKitWebView* view,
                      const AppHandle& app, const std::string& window) {
  GtkWindow* top = window_of(view);
  if (!top) return;
  auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(top), bar_key));
  if (!bar) {
    GtkWidget* content = GTK_WIDGET(view);
    // Only a view that is the window's direct child can be moved under a bar; in any other layout
    // the window is left as it is.
    if (gtk_widget_get_parent(content) != GTK_WIDGET(top)) return;
    // The web view moves into a box under the bar.
    bar = gtk_menu_bar_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    {
      const auto keep = GObjectPtr<GtkWidget>::ref(content);  // across its removal
      // The view leaves before the box enters, since a window holds one child and a widget has one
      // parent.
      gtk_container_remove(GTK_CONTAINER(top), content);
      gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), content, TRUE, TRUE, 0);
    }
    gtk_container_add(GTK_CONTAINER(top), box);
    gtk_widget_show(box);
    g_object_set_data(G_OBJECT(top), bar_key, bar);
    GtkAccelGroup* accels = gtk_accel_group_new();
    gtk_window_add_accel_group(top, accels);
    g_object_set_data_full(G_OBJECT(top), accels_key, accels, g_object_unref);
  }
  auto* accels = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(top), accels_key));
  // Destroying the old items also takes their accelerators out of the group, so shortcuts of the
  // replaced menu stop working before the new ones are added.
  gtk_container_foreach(
      GTK_CONTAINER(bar), +[](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  fill(GTK_MENU_SHELL(bar), {app.state(), window, accels}, *menu);
  gtk_widget_show_all(bar);
}

}  // namespace deskview::gtk
