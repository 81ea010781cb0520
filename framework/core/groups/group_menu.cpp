// The `menu` group: menus and items built from the page, shown at the pointer or as a window's
// menu bar. Items are resources; a click sends the menu event to the window showing the menu.
#include "deskview/args.hpp"
#include "group_common.hpp"
#include "group_factories.hpp"
#include "group_menu_model.hpp"

namespace deskview::detail {
namespace {

using Entry = std::shared_ptr<MenuEntry>;
constexpr std::string_view an_item = "a menu or menu item";

std::expected<Entry, std::string> entry_arg(const Invoke& call, std::string_view key = "rid") {
  return resource_arg<MenuEntry>(call, key, an_item);
}

Json entry_json(const MenuEntry& e) {
  return {{"rid", e.rid}, {"id", e.id}, {"kind", std::string(menu_kind_name(e.kind))}};
}

std::expected<std::vector<Entry>, std::string> items_arg(const Invoke& call) {
  auto ids = args::id_list(call, "items");
  if (!ids) return std::unexpected(ids.error());
  std::vector<Entry> items;
  for (auto id : *ids) {
    auto any = resources(call.app()).get(id);
    if (!any) return std::unexpected(resource_not_found(id));
    auto item = std::dynamic_pointer_cast<MenuEntry>(any);
    if (!item) return std::unexpected(resource_not_a(id, an_item));
    items.push_back(std::move(item));
  }
  return items;
}

// Argument specs for args::read: a menu or item by id, the `items` list, a menu that can be
// shown.
struct Item {
  std::string_view key = "rid";
};
struct Items {};
struct ShownMenu {};
std::expected<Entry, std::string> decode(const Invoke& call, Item spec) {
  return entry_arg(call, spec.key);
}
std::expected<std::vector<Entry>, std::string> decode(const Invoke& call, Items) {
  return items_arg(call);
}
std::expected<Entry, std::string> shown_menu_arg(const Invoke& call);
std::expected<Entry, std::string> decode(const Invoke& call, ShownMenu) {
  return shown_menu_arg(call);
}

// Shows every menu bar again, so that a change reaches the windows showing it; forgets the
// bars of windows that have closed.
void refresh_bars(const AppHandle& app, Toolkit& toolkit) {
  auto& bars = menu_bars(app);
  std::erase_if(bars.windows, [&](const auto& pair) { return !app.window(pair.first); });
  for (const auto& w : app.windows()) {
    auto it = bars.windows.find(w.label());
    const Entry& menu = it != bars.windows.end() ? it->second : bars.app;
    if (!menu) continue;
    (void)on_webview<bool>(w, [&](PlatformWebView& v) {
      toolkit.set_window_menu(menu, v, app, w.label());
      return true;
    });
  }
}

// The menu bars that are shown must stay within what the toolkit can show.
std::expected<void, std::string> bars_can_be_shown(const AppHandle& app) {
  const auto& bars = menu_bars(app);
  if (bars.app)
    if (auto shown = can_be_shown(*bars.app); !shown) return shown;
  for (const auto& [label, menu] : bars.windows)
    if (menu)
      if (auto shown = can_be_shown(*menu); !shown) return shown;
  return {};
}

TaskResult new_entry(Invoke& call) {
  auto kind_text = args::optional_text(call, "kind");
  if (!kind_text) return std::unexpected(kind_text.error());
  const auto kind = menu_kind_by_name(kind_text->value_or("menu"));
  if (!kind) return std::unexpected(args::wrong_value(call, "kind", "unknown kind " + **kind_text));
  auto e = std::make_shared<MenuEntry>();
  e->kind = *kind;

  if (*kind == MenuKind::Predefined) {
    auto name = args::text(call, "item");
    if (!name) return std::unexpected(name.error());
    auto p = predefined_by_name(*name);
    if (!p) return std::unexpected(args::wrong_value(call, "item", "unknown item " + *name));
    e->predefined = *p;
    e->text = predefined_text(*p);
  }
  auto args = args::read(call, args::OptionalText{"id"}, args::OptionalText{"text"},
                         args::OptionalBool{"enabled"}, args::OptionalBool{"checked"},
                         args::OptionalText{"accelerator"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [id, text, enabled, checked, accelerator] = *args;
  e->id = id.value_or("");
  if (text && has_text(*e)) e->text = *text;
  e->enabled = enabled.value_or(true);
  e->checked = *kind == MenuKind::Check && checked.value_or(false);
  if (accelerator) {
    auto parsed = parse_accelerator(*accelerator);
    if (!parsed) return std::unexpected(parsed.error());
    e->accelerator = std::move(*parsed);
  }
  if (*kind == MenuKind::Icon) {
    if (auto icon = args::optional_u64(call, "icon"); !icon) {
      return std::unexpected(icon.error());
    } else if (*icon) {
      auto image = resource_arg<ImageResource>(call, "icon", an_image);
      if (!image) return std::unexpected(image.error());
      e->icon = std::move(*image);
    }
  }
  if (holds_items(*e)) {
    if (auto v = args::value(call, "items"); v && *v) {
      auto items = items_arg(call);
      if (!items) return std::unexpected(items.error());
      if (auto done = set_new_items(*e, *items); !done) return std::unexpected(done.error());
    }
  }
  register_entry(resources(call.app()), e);
  return Json{{"rid", e->rid}, {"id", e->id}};
}

enum class Where : std::uint8_t { End, Start, Position };

// append, prepend and insert.
TaskResult put(Invoke& call, Toolkit& toolkit, Where where) {
  auto args = args::read(call, Item{}, Items{});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [menu, items] = *args;
  std::size_t position = where == Where::Start ? 0 : menu->items.size();
  if (where == Where::Position) {
    auto p = args::u64(call, "position");
    if (!p) return std::unexpected(p.error());
    position = static_cast<std::size_t>(std::min<std::uint64_t>(*p, SIZE_MAX));
  }
  if (auto done = insert_items(*menu, position, items); !done) return std::unexpected(done.error());
  if (auto shown = bars_can_be_shown(call.app()); !shown) {
    auto& held = menu->items;
    const auto first = held.begin() + static_cast<std::ptrdiff_t>(position);
    held.erase(first, first + static_cast<std::ptrdiff_t>(items.size()));
    return std::unexpected(shown.error());
  }
  refresh_bars(call.app(), toolkit);
  return nullptr;
}

TaskResult remove(Invoke& call, Toolkit& toolkit) {
  auto args = args::read(call, Item{}, Item{"item"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [menu, item] = *args;
  auto& items = menu->items;
  auto it = std::ranges::find(items, item);
  if (it == items.end()) {
    return std::unexpected("menu: resource " + std::to_string(item->rid) + " is not in menu " +
                           std::to_string(menu->rid));
  }
  items.erase(it);
  refresh_bars(call.app(), toolkit);
  return nullptr;
}

TaskResult remove_at(Invoke& call, Toolkit& toolkit) {
  auto args = args::read(call, Item{}, args::U64{"position"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [menu, position] = *args;
  if (!holds_items(*menu)) return std::unexpected(resource_not_a(menu->rid, "a menu or submenu"));
  auto& items = menu->items;
  if (position >= items.size()) return nullptr;
  Entry removed = items[position];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
  // The page may have closed the item's id while the menu held it: it is the page's again.
  resources(call.app()).restore(removed->rid, removed);
  refresh_bars(call.app(), toolkit);
  return removed->rid;
}

TaskResult items(Invoke& call) {
  auto menu = entry_arg(call);
  if (!menu) return std::unexpected(menu.error());
  if (!holds_items(**menu))
    return std::unexpected(resource_not_a((*menu)->rid, "a menu or submenu"));
  Json out = Json::array();
  for (const auto& item : (*menu)->items) {
    resources(call.app()).restore(item->rid, item);
    out.push_back(entry_json(*item));
  }
  return out;
}

TaskResult get(Invoke& call) {
  auto args = args::read(call, Item{}, args::Text{"id"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [menu, id] = *args;
  auto found = find_item(*menu, id);
  if (!found) return nullptr;
  resources(call.app()).restore(found->rid, found);
  return entry_json(*found);
}

std::expected<Entry, std::string> shown_menu_arg(const Invoke& call) {
  auto menu = entry_arg(call);
  if (!menu) return menu;
  if (!holds_items(**menu))
    return std::unexpected(resource_not_a((*menu)->rid, "a menu or submenu"));
  if (auto shown = can_be_shown(**menu); !shown) return std::unexpected(shown.error());
  return menu;
}

TaskResult popup(Invoke& call, Toolkit& toolkit) {
  auto args = args::read(call, ShownMenu{}, args::TargetWindow{});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [menu, w] = *args;
  auto shown = on_webview<std::expected<void, std::string>>(
      w, [&](PlatformWebView& v) { return toolkit.popup_menu(menu, v, call.app(), w.label()); });
  if (!shown) return std::unexpected(shown.error());
  if (!*shown) return std::unexpected(shown->error());
  return nullptr;
}

Json rid_or_null(const Entry& e) {
  return e ? Json(e->rid) : Json(nullptr);
}

// Replies with the menu that was shown there before, or null.
TaskResult set_as_window_menu(Invoke& call, Toolkit& toolkit) {
  auto args = args::read(call, ShownMenu{}, args::TargetWindow{});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [menu, w] = *args;
  auto& bars = menu_bars(call.app());
  Entry& slot = bars.windows[w.label()];
  Json previous = rid_or_null(slot ? slot : bars.app);
  slot = menu;
  refresh_bars(call.app(), toolkit);
  return previous;
}

// The application menu is the menu bar of every window without one of its own.
TaskResult set_as_app_menu(Invoke& call, Toolkit& toolkit) {
  auto menu = shown_menu_arg(call);
  if (!menu) return std::unexpected(menu.error());
  auto& bars = menu_bars(call.app());
  Json previous = rid_or_null(bars.app);
  bars.app = *menu;
  refresh_bars(call.app(), toolkit);
  return previous;
}

// A property of an item: `check` says which items have it, `read` gives it.
template <class Read>
GroupCommand getter(std::string_view name, bool (*check)(const MenuEntry&), std::string_view what,
                    Read read) {
  return {name, [=](Invoke& call) -> TaskResult {
            auto e = entry_arg(call);
            if (!e) return std::unexpected(e.error());
            if (!check(**e)) return std::unexpected(resource_not_a((*e)->rid, what));
            return read(**e);
          }};
}

// Sets a property of an item from the argument `key`, then shows the bars anew.
template <class Decode, class Write>
GroupCommand setter(std::string_view name, std::shared_ptr<Toolkit> toolkit,
                    bool (*check)(const MenuEntry&), std::string_view what, Decode decode,
                    Write write) {
  return {name, [=](Invoke& call) -> TaskResult {
            auto e = entry_arg(call);
            if (!e) return std::unexpected(e.error());
            if (!check(**e)) return std::unexpected(resource_not_a((*e)->rid, what));
            auto value = decode(call);
            if (!value) return std::unexpected(value.error());
            if (auto done = write(**e, std::move(*value)); !done)
              return std::unexpected(done.error());
            refresh_bars(call.app(), *toolkit);
            return nullptr;
          }};
}

bool is_enableable(const MenuEntry& e) {
  return e.kind != MenuKind::Menu;
}
bool is_check(const MenuEntry& e) {
  return e.kind == MenuKind::Check;
}
bool is_icon(const MenuEntry& e) {
  return e.kind == MenuKind::Icon;
}
bool is_clickable(const MenuEntry& e) {
  return e.kind == MenuKind::Item || e.kind == MenuKind::Check || e.kind == MenuKind::Icon;
}

using Done = std::expected<void, std::string>;

}  // namespace

CommandGroup menu_group(std::shared_ptr<Toolkit> toolkit) {
  auto with_toolkit = [toolkit](TaskResult (*f)(Invoke&, Toolkit&)) {
    return [toolkit, f](Invoke& call) { return f(call, *toolkit); };
  };
  auto put_at = [toolkit](Where where) {
    return [toolkit, where](Invoke& call) { return put(call, *toolkit, where); };
  };
  return table_group(
      "menu",
      {
          {"new", new_entry},
          {"create_default",
           [](Invoke& call) -> TaskResult {
             auto bar = default_menu(resources(call.app()));
             return Json{{"rid", bar->rid}, {"id", bar->id}};
           }},
          {"append", put_at(Where::End)},
          {"prepend", put_at(Where::Start)},
          {"insert", put_at(Where::Position)},
          {"remove", with_toolkit(remove)},
          {"remove_at", with_toolkit(remove_at)},
          {"items", items},
          {"get", get},
          {"popup", with_toolkit(popup)},
          {"set_as_window_menu", with_toolkit(set_as_window_menu)},
          {"set_as_app_menu", with_toolkit(set_as_app_menu)},
          // Menus of the application object on another desktop: nothing to do here.
          {"set_as_windows_menu_for_nsapp", [](Invoke&) -> TaskResult { return nullptr; }},
          {"set_as_help_menu_for_nsapp", [](Invoke&) -> TaskResult { return nullptr; }},
          getter("text", has_text, "an item with a text",
                 [](const MenuEntry& e) { return Json(e.text); }),
          setter(
              "set_text", toolkit, has_text, "an item with a text",
              [](const Invoke& call) { return args::text(call, "text"); },
              [](MenuEntry& e, std::string t) -> Done {
                e.text = std::move(t);
                return {};
              }),
          getter("is_enabled", is_enableable, "a menu item",
                 [](const MenuEntry& e) { return Json(e.enabled); }),
          setter(
              "set_enabled", toolkit, is_enableable, "a menu item",
              [](const Invoke& call) { return args::boolean(call, "enabled"); },
              [](MenuEntry& e, bool on) -> Done {
                e.enabled = on;
                return {};
              }),
          getter("is_checked", is_check, "a check item",
                 [](const MenuEntry& e) { return Json(e.checked); }),
          setter(
              "set_checked", toolkit, is_check, "a check item",
              [](const Invoke& call) { return args::boolean(call, "checked"); },
              [](MenuEntry& e, bool on) -> Done {
                e.checked = on;
                return {};
              }),
          setter(
              "set_accelerator", toolkit, is_clickable, "a plain, check or icon item",
              [](const Invoke& call) { return args::optional_text(call, "accelerator"); },
              [](MenuEntry& e, std::optional<std::string> text) -> Done {
                if (!text) {
                  e.accelerator.reset();
                  return {};
                }
                auto parsed = parse_accelerator(*text);
                if (!parsed) return std::unexpected(parsed.error());
                e.accelerator = std::move(*parsed);
                return {};
              }),
          setter(
              "set_icon", toolkit, is_icon, "an icon item",
              [](const Invoke& call) -> std::expected<std::shared_ptr<ImageResource>, std::string> {
                auto id = args::optional_u64(call, "icon");
                if (!id) return std::unexpected(id.error());
                if (!*id) return nullptr;
                return resource_arg<ImageResource>(call, "icon", an_image);
              },
              [](MenuEntry& e, std::shared_ptr<ImageResource> icon) -> Done {
                e.icon = std::move(icon);
                return {};
              }),
      });
}

}  // namespace deskview::detail
