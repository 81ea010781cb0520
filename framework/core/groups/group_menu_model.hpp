// Menus and their items as the page builds them: a tree of resources, kept apart from any
// toolkit widget so that one item can sit in several menus and a shown menu can be rebuilt from
// it. Main thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "group_image.hpp"
#include "group_resources.hpp"

namespace deskview::detail {

// Named in JSON as "menu", "submenu", "item", "check", "icon", "predefined".
enum class MenuKind : std::uint8_t { Menu, Submenu, Item, Check, Icon, Predefined };

// Named in JSON as "separator", "copy", "cut", "paste", "selectAll", "undo", "redo",
// "minimize", "maximize", "fullscreen", "closeWindow", "quit".
enum class PredefinedItem : std::uint8_t {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  CloseWindow,
  Quit,
};

[[nodiscard]] std::string_view menu_kind_name(MenuKind kind);
[[nodiscard]] std::optional<MenuKind> menu_kind_by_name(std::string_view name);
[[nodiscard]] std::optional<PredefinedItem> predefined_by_name(std::string_view name);
[[nodiscard]] std::string_view predefined_text(PredefinedItem item);  // its default label
[[nodiscard]] bool is_edit_action(PredefinedItem item);               // carried out by the web view

// A key with modifiers, written "Ctrl+Shift+S": modifiers Ctrl (Control, CmdOrCtrl,
// CommandOrControl), Shift, Alt (Option), Super (Meta, Cmd, Command), in any order and letter
// case; then one key: a letter or digit, a punctuation character, F1 to F24, or Enter, Tab,
// Space, Escape, Backspace, Delete, Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right,
// Plus, Minus.
struct Accelerator {
  bool ctrl = false, shift = false, alt = false, super = false;
  std::string key;  // canonical: "S", "7", ",", "F5", "PageUp"...
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};
[[nodiscard]] std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

struct MenuEntry final : Resource {
  MenuEntry() = default;
  MenuEntry(const MenuEntry&) = delete;
  MenuEntry& operator=(const MenuEntry&) = delete;
  ~MenuEntry() override;  // frees a chain of submenus of any depth without recursion

  MenuKind kind = MenuKind::Item;
  ResourceId rid = 0;
  std::string id;  // what a click reports
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::shared_ptr<ImageResource> icon;
  PredefinedItem predefined = PredefinedItem::Separator;
  std::vector<std::shared_ptr<MenuEntry>> items;  // menus and submenus only
};

[[nodiscard]] bool holds_items(const MenuEntry& entry);
[[nodiscard]] bool has_text(const MenuEntry& entry);

// Puts `items` into `menu` at `position` (0 to its size). Refused: a menu as an item, an item
// that is or holds `menu` (a menu inside itself), a position past the end.
[[nodiscard]] std::expected<void, std::string> insert_items(
    MenuEntry& menu, std::size_t position, std::span<const std::shared_ptr<MenuEntry>> items);
// The items of a menu made just now, which no menu holds yet: only a menu as an item is refused.
[[nodiscard]] std::expected<void, std::string> set_new_items(
    MenuEntry& menu, std::span<const std::shared_ptr<MenuEntry>> items);
// Depth first, submenus included.
[[nodiscard]] std::shared_ptr<MenuEntry> find_item(const MenuEntry& menu, std::string_view id);

// A menu can be built to any size, but one that is shown (at the pointer, or as a menu bar)
// becomes a widget per place an item appears in, built and freed by recursion: it nests at most
// this many submenus and holds at most this many places, those of its submenus included.
inline constexpr std::size_t max_shown_nesting = 64;
inline constexpr std::size_t max_shown_places = 10'000;
// Refused with a text when `menu` is beyond either bound.
[[nodiscard]] std::expected<void, std::string> can_be_shown(const MenuEntry& menu);

// The default menu bar: File, Edit, View and Window, of predefined items.
[[nodiscard]] std::shared_ptr<MenuEntry> default_menu(ResourceTable& table);
// Registers `entry` in the table and gives it its id (the resource id as text unless it has
// one).
void register_entry(ResourceTable& table, const std::shared_ptr<MenuEntry>& entry);

// Which menu bars are shown: each window's own, and the application's.
struct MenuBars {
  std::map<std::string, std::shared_ptr<MenuEntry>> windows;  // by window label
  std::shared_ptr<MenuEntry> app;
};
[[nodiscard]] MenuBars& menu_bars(const AppHandle& app);

// The event that a click on an item sends to the window that shows the menu; its payload is
// the item's id.
inline constexpr std::string_view menu_event = "deskview://menu-event";

// A click on `entry` in a menu shown over the window labelled `window` (main thread): a check
// item flips and, like a plain or icon item, sends the menu event; a predefined item does its
// window or application action (edit actions are the toolkit's).
void menu_item_activated(const AppHandle& app, MenuEntry& entry, const std::string& window);

}  // namespace deskview::detail
