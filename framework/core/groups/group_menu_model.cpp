/*
 * Keeps menus as a graph of shared entries, checks changes to it and acts on clicks.
 * register_entry gives an entry its resource id, set_new_items or insert_items links it under a
 * menu or submenu, and can_be_shown measures the result against the display limits. insert_items
 * refuses a link that would close a cycle, and can_be_shown relies on there being none, since its
 * walk would not end. The walks keep their own stacks instead of recursing. Names are turned into
 * enum values through tables that follow the order of the enums.
 */
#include "group_menu_model.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "group_common.hpp"

namespace deskview::detail {
namespace {

// A name's position is the value of its MenuKind, and the lookups cast between the two, so a new
// kind needs its name at the matching place: "check" at index 3 is MenuKind::Check.
constexpr std::array<std::string_view, 6> kind_names = {"menu",  "submenu", "item",
                                                        "check", "icon",    "predefined"};

struct PredefinedName {
  std::string_view name, text;
};
// Indexed by PredefinedItem, so the rows must keep the enum's order: row 3, "paste", is
// PredefinedItem::Paste.
constexpr std::array<PredefinedName, 12> predefined_names = {{
    {"separator", ""},
    {"copy", "Copy"},
    {"cut", "Cut"},
    {"paste", "Paste"},
    {"selectAll", "Select All"},
    {"undo", "Undo"},
    {"redo", "Redo"},
    {"minimize", "Minimize"},
    {"maximize", "Maximize"},
    {"fullscreen", "Toggle Full Screen"},
    {"closeWindow", "Close Window"},
    {"quit", "Quit"},
}};

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is defined only for EOF and values that fit an unsigned char, so a char that may be
  // negative is cast first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr std::array<std::string_view, 17> named_keys = {
    "Enter",  "Tab",      "Space", "Escape", "Backspace", "Delete", "Insert", "Home", "End",
    "PageUp", "PageDown", "Up",    "Down",   "Left",      "Right",  "Plus",   "Minus"};

// Brings the spellings of a key to one form, so that equal accelerators compare equal: "esc" and
// "ESCAPE" both give "Escape", and "s" gives "S". An empty or unknown token gives nullopt.
std::optional<std::string> canonical_key(std::string_view token) {
  if (token.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(token[0]);
    // A space is neither alphanumeric nor punctuation, so it is refused here and has to be written
    // "Space".
    if (std::isalnum(c) || std::ispunct(c))
      return std::string(1, static_cast<char>(std::toupper(c)));
    return std::nullopt;
  }
  const std::string l = lower(token);
  if (l == "return") return "Enter";
  if (l == "esc") return "Escape";
  if (l == "del") return "Delete";
  for (auto name : named_keys)
    if (lower(name) == l) return std::string(name);
  // A lone "f" has already returned as a letter, so one or two digits follow here and stoi cannot
  // overflow. "f24" passes; "f0" and "f25" are out of range, and "f05" is refused for its leading
  // zero.
  if (l.size() <= 3 && l[0] == 'f' && std::all_of(l.begin() + 1, l.end(), ::isdigit)) {
    const int n = std::stoi(l.substr(1));
    if (n >= 1 && n <= 24 && l[1] != '0') return "F" + std::to_string(n);
  }
  return std::nullopt;
}

// Menus are built by the page, so no walk over them may recurse as deep as they nest; each entry
// is seen once, as one item can sit in many menus.
bool contains(const MenuEntry& entry, const MenuEntry& target) {
  std::vector<const MenuEntry*> pending{&entry};
  std::unordered_set<const MenuEntry*> seen{&entry};
  while (!pending.empty()) {
    const MenuEntry* e = pending.back();
    pending.pop_back();
    // Entries are compared by address, and the starting entry counts too, so an entry contains
    // itself.
    if (e == &target) return true;
    for (const auto& i : e->items)
      if (seen.insert(i.get()).second) pending.push_back(i.get());
  }
  return false;
}

// A Menu can only be a root; nesting is done with Submenu entries. Both functions that link items
// ask this before they change the list.
std::expected<void, std::string> refuse_as_item(const MenuEntry& item) {
  if (item.kind != MenuKind::Menu) return {};
  return std::unexpected("menu: resource " + std::to_string(item.rid) +
                         " is a menu, which cannot be an item");
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
  return kind_names[static_cast<std::size_t>(kind)];
}

std::optional<MenuKind> menu_kind_by_name(std::string_view name) {
  for (std::size_t i = 0; i < kind_names.size(); ++i)
    if (kind_names[i] == name) return static_cast<MenuKind>(i);
  return std::nullopt;
}

std::optional<PredefinedItem> predefined_by_name(std::string_view name) {
  for (std::size_t i = 0; i < predefined_names.size(); ++i)
    if (predefined_names[i].name == name) return static_cast<PredefinedItem>(i);
  return std::nullopt;
}

std::string_view predefined_text(PredefinedItem item) {
  return predefined_names[static_cast<std::size_t>(item)].text;
}

// menu_item_activated has no branch for these items, so a click on one changes nothing there.
bool is_edit_action(PredefinedItem item) {
  using P = PredefinedItem;
  return item == P::Copy || item == P::Cut || item == P::Paste || item == P::SelectAll ||
         item == P::Undo || item == P::Redo;
}

// Splits the text at the plus signs, reads each token but the last as a modifier and the last as
// the key: "Ctrl+Shift+s" sets ctrl and shift and gives the key "S".
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  const auto fail = [&](std::string_view why) {
    return std::unexpected("invalid accelerator \"" + std::string(text) +
                           "\": " + std::string(why));
  };
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t plus; (plus = text.find('+', start)) != std::string_view::npos; start = plus + 1)
    tokens.push_back(text.substr(start, plus - start));
  tokens.push_back(text.substr(start));
  // "Ctrl++" names the plus key.
  if (tokens.size() >= 2 && tokens.back().empty() && tokens[tokens.size() - 2].empty()) {
    // "Ctrl++" splits into "Ctrl" and two empty tokens, and ends as "Ctrl" and "Plus"; a lone "+"
    // ends as just "Plus". "Ctrl+" has a single empty token at its end, so it is left alone and
    // fails below with "no key".
    tokens.pop_back();
    tokens.back() = "Plus";
  }
  Accelerator a;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string m = lower(tokens[i]);
    bool* flag = nullptr;
    if (m == "ctrl" || m == "control" || m == "cmdorctrl" || m == "commandorcontrol")
      flag = &a.ctrl;
    else if (m == "shift")
      flag = &a.shift;
    else if (m == "alt" || m == "option")
      flag = &a.alt;
    else if (m == "super" || m == "meta" || m == "cmd" || m == "command")
      flag = &a.super;
    if (!flag) return fail("unknown modifier \"" + std::string(tokens[i]) + "\"");
    // Aliases share one flag, so "Ctrl+Control+S" is a repeat as well.
    if (*flag) return fail("a modifier given twice");
    *flag = true;
  }
  auto key = canonical_key(tokens.back());
  if (!key) return fail(tokens.back().empty() ? "no key" : "unknown key");
  a.key = std::move(*key);
  return a;
}

bool holds_items(const MenuEntry& e) {
  return e.kind == MenuKind::Menu || e.kind == MenuKind::Submenu;
}

bool has_text(const MenuEntry& e) {
  if (e.kind == MenuKind::Menu) return false;
  return e.kind != MenuKind::Predefined || e.predefined != PredefinedItem::Separator;
}

// Checks all items before the first change, so a refusal leaves the menu as it was. An entry that
// the menu already holds may be added again, since only cycles are refused. The span must not
// point into menu.items, as a vector cannot insert a range of its own elements.
std::expected<void, std::string> insert_items(MenuEntry& menu, std::size_t position,
                                              std::span<const std::shared_ptr<MenuEntry>> items) {
  if (!holds_items(menu)) return std::unexpected(resource_not_a(menu.rid, "a menu or submenu"));
  if (position > menu.items.size()) {
    return std::unexpected("menu: position " + std::to_string(position) + " is past the end (" +
                           std::to_string(menu.items.size()) + " items)");
  }
  for (const auto& item : items) {
    if (auto refused = refuse_as_item(*item); !refused) return refused;
    // The search starts at the item and looks for the menu: if A holds B, putting A into B is
    // refused because the walk from A meets B.
    if (contains(*item, menu))
      return std::unexpected("menu: resource " + std::to_string(item->rid) + " would hold itself");
  }
  menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), items.begin(),
                    items.end());
  return {};
}

MenuEntry::~MenuEntry() {
  // Items that this entry alone held are emptied before they go, so none frees another in turn.
  std::vector<std::shared_ptr<MenuEntry>> doomed = std::move(items);
  while (!doomed.empty()) {
    std::shared_ptr<MenuEntry> e = std::move(doomed.back());
    doomed.pop_back();
    // A count of 1 means this pointer is the last owner, so the entry dies at the end of this
    // pass. Its items move to the list first, and its own destructor then has nothing to loop
    // over. For a chain A, B, C, destroying A frees B and then C from this one loop. An entry held
    // elsewhere keeps its items and loses just this reference.
    if (e.use_count() == 1) {
      for (auto& i : e->items) doomed.push_back(std::move(i));
      e->items.clear();
    }
  }
}

// Replaces the whole list once all items have passed. No cycle is looked for, so a menu that
// others may already hold has to go through insert_items.
std::expected<void, std::string> set_new_items(MenuEntry& menu,
                                               std::span<const std::shared_ptr<MenuEntry>> items) {
  if (!holds_items(menu)) return std::unexpected(resource_not_a(menu.rid, "a menu or submenu"));
  for (const auto& item : items)
    if (auto refused = refuse_as_item(*item); !refused) return refused;
  menu.items.assign(items.begin(), items.end());
  return {};
}

std::shared_ptr<MenuEntry> find_item(const MenuEntry& menu, std::string_view id) {
  // Depth first in the order of the items: the next sibling waits below the current item's.
  std::vector<const std::shared_ptr<MenuEntry>*> pending;
  std::unordered_set<const MenuEntry*> seen;
  auto push_items = [&](const MenuEntry& e) {
    // Pushed in reverse, so that the first item ends on top of the stack and is visited first.
    for (auto it = e.items.rbegin(); it != e.items.rend(); ++it)
      if (!seen.contains(it->get())) pending.push_back(&*it);
  };
  push_items(menu);
  while (!pending.empty()) {
    // The stack holds addresses of the shared pointers inside the menus' own lists, so those lists
    // must not change during the walk. A hit is returned as a copy that shares ownership.
    const std::shared_ptr<MenuEntry>& item = *pending.back();
    pending.pop_back();
    // Two menus can both push an item before it is visited, so its second turn is dropped here.
    if (!seen.insert(item.get()).second) continue;
    if (item->id == id) return item;
    push_items(*item);
  }
  return nullptr;
}

std::expected<void, std::string> can_be_shown(const MenuEntry& menu) {
  // Each entry's longest chain of submenus and places below it, worked out once after all of
  // its own; the places stop counting past the bound, as an entry can appear 2^60 times.
  struct Below {
    std::size_t nesting = 0, places = 0;
  };
  std::unordered_map<const MenuEntry*, Below> below;
  std::vector<std::pair<const MenuEntry*, bool>> pending{{&menu, false}};
  while (!pending.empty()) {
    auto [e, children_done] = pending.back();
    // An entry that several menus hold can be on the stack more than once; later turns end here,
    // as its figures are known.
    if (below.contains(e)) {
      pending.pop_back();
    } else if (!children_done) {
      // The entry stays on the stack beneath its submenus, so they are all worked out when it
      // comes up again and at() finds them. The flag is set before the loop because emplace_back
      // changes which element is last.
      pending.back().second = true;
      for (const auto& i : e->items)
        if (holds_items(*i) && !below.contains(i.get())) pending.emplace_back(i.get(), false);
    } else {
      Below b;
      for (const auto& i : e->items) {
        // Capping at one past the bound keeps the sum from overflowing and still fails the final
        // test. A submenu with 3 plain items adds 4 places, its own and the 3 inside.
        b.places = std::min(b.places + 1, max_shown_places + 1);
        if (!holds_items(*i)) continue;
        const Below& inner = below.at(i.get());
        b.nesting = std::max(b.nesting, inner.nesting + 1);
        b.places = std::min(b.places + inner.places, max_shown_places + 1);
      }
      below.emplace(e, b);
      pending.pop_back();
    }
  }
  const Below& all = below.at(&menu);
  if (all.nesting > max_shown_nesting)
    return std::unexpected("menu: a menu that is shown can nest at most " +
                           std::to_string(max_shown_nesting) + " submenus");
  if (all.places > max_shown_places)
    return std::unexpected("menu: a menu that is shown can hold at most " +
                           std::to_string(max_shown_places) +
                           " items, those of its submenus included");
  return {};
}

// The table hands out the rid, so the default id can be made only after the add: an entry with rid
// 7 and no id gets "7".
void register_entry(ResourceTable& table, const std::shared_ptr<MenuEntry>& entry) {
  entry->rid = table.add(entry);
  if (entry->id.empty()) entry->id = std::to_string(entry->rid);
}

// Makes and registers new entries on each call. No entry is shared between the submenus, so Close
// Window in File and in Window are two entries.
std::shared_ptr<MenuEntry> default_menu(ResourceTable& table) {
  using P = PredefinedItem;
  auto make = [&](MenuKind kind, std::string text, P predefined = P::Separator) {
    auto e = std::make_shared<MenuEntry>();
    e->kind = kind;
    e->predefined = predefined;
    e->text = kind == MenuKind::Predefined ? std::string(predefined_text(predefined)) : text;
    register_entry(table, e);
    return e;
  };
  auto submenu = [&](std::string text, std::initializer_list<P> items) {
    auto s = make(MenuKind::Submenu, std::move(text));
    for (P p : items) s->items.push_back(make(MenuKind::Predefined, "", p));
    return s;
  };
  auto bar = make(MenuKind::Menu, "");
  bar->items = {
      submenu("File", {P::CloseWindow, P::Quit}),
      submenu("Edit", {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::Separator,
                       P::SelectAll}),
      submenu("View", {P::Fullscreen}),
      submenu("Window", {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}),
  };
  return bar;
}

MenuBars& menu_bars(const AppHandle& app) {
  return app_slot<MenuBars>(app);
}

void menu_item_activated(const AppHandle& app, MenuEntry& entry, const std::string& window) {
  using P = PredefinedItem;
  if (entry.kind == MenuKind::Predefined) {
    // Quit is handled before the window is looked up, so it works even when that window is gone.
    if (entry.predefined == P::Quit) return app.exit(0);
    auto w = app.window(window);
    if (!w) return;
    if (entry.predefined == P::Minimize) {
      (void)w->minimize();
    } else if (entry.predefined == P::CloseWindow) {
      (void)w->close();
    } else if (auto facts = w->facts()) {
      // Both actions are toggles and need the window's present state to pick a direction; if it
      // cannot be read, nothing happens.
      if (entry.predefined == P::Maximize)
        (void)(facts->maximized ? w->unmaximize() : w->maximize());
      else if (entry.predefined == P::Fullscreen)
        (void)w->set_fullscreen(!facts->fullscreen);
    }
    return;
  }
  // The flip comes before the event, so the entry already holds its new state when the event is
  // sent.
  if (entry.kind == MenuKind::Check) entry.checked = !entry.checked;
  if (entry.kind == MenuKind::Check || entry.kind == MenuKind::Item || entry.kind == MenuKind::Icon)
    app.emit_to(window, menu_event, entry.id);
}

}  // namespace deskview::detail
