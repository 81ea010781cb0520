// The `menu` group: building menus from resources, their properties, and showing them through
// the toolkit.
#include "groups_fixture.hpp"

namespace deskview {
namespace {

using testing::GroupsTest;

class MenuGroupTest : public GroupsTest {
 protected:
  // A new entry's resource id.
  std::uint64_t make(Json args) {
    return value("menu", "new", std::move(args))["rid"].get<std::uint64_t>();
  }
  // The kinds of a menu's items, in order.
  std::vector<std::string> kinds(std::uint64_t menu) {
    std::vector<std::string> out;
    for (const auto& item : value("menu", "items", {{"rid", menu}})) out.push_back(item["kind"]);
    return out;
  }
  // A menu holding a chain of `depth` submenus, each inside the one before; `rids` gets every
  // entry made, the innermost first.
  std::uint64_t chain(std::size_t depth, std::vector<std::uint64_t>* rids = nullptr) {
    std::uint64_t inner = make({{"kind", "item"}, {"id", "bottom"}});
    if (rids) rids->push_back(inner);
    for (std::size_t i = 0; i < depth; ++i) {
      inner = make({{"kind", "submenu"}, {"items", {inner}}});
      if (rids) rids->push_back(inner);
    }
    const auto top = make({{"items", {inner}}});
    if (rids) rids->push_back(top);
    return top;
  }
  static std::string no(std::uint64_t id, const char* what) {
    return "resource " + std::to_string(id) + " is not " + what;
  }
};

TEST_F(MenuGroupTest, NewEntriesHaveIdsOfTheirOwnOrOfTheirResource) {
  const Json menu = value("menu", "new");
  EXPECT_EQ(menu["id"], std::to_string(menu["rid"].get<std::uint64_t>()));
  EXPECT_EQ(value("menu", "new", {{"kind", "item"}, {"id", "save"}})["id"], "save");
  EXPECT_EQ(error("menu", "new", {{"kind", "button"}}),
            "invalid argument `kind` of command `plugin:menu|new`: unknown kind button");
  EXPECT_EQ(error("menu", "new", {{"kind", "predefined"}, {"item", "paste2"}}),
            "invalid argument `item` of command `plugin:menu|new`: unknown item paste2");
  EXPECT_EQ(error("menu", "new", {{"kind", "item"}, {"enabled", "yes"}}),
            "invalid argument `enabled` of command `plugin:menu|new`: expected a boolean, got "
            "string");
}

TEST_F(MenuGroupTest, AppendPrependInsertAndTheirRefusals) {
  const auto menu = make({});
  const auto item = make({{"kind", "item"}, {"text", "A"}});
  const auto check = make({{"kind", "check"}});
  const auto sub = make({{"kind", "submenu"}, {"text", "More"}});
  EXPECT_EQ(value("menu", "append", {{"rid", menu}, {"items", {item}}}), nullptr);
  EXPECT_EQ(value("menu", "prepend", {{"rid", menu}, {"items", {check}}}), nullptr);
  EXPECT_EQ(value("menu", "insert", {{"rid", menu}, {"items", {sub}}, {"position", 1u}}), nullptr);
  EXPECT_EQ(kinds(menu), (std::vector<std::string>{"check", "submenu", "item"}));
  EXPECT_EQ(value("menu", "items", {{"rid", menu}})[1],
            Json({{"rid", sub}, {"id", std::to_string(sub)}, {"kind", "submenu"}}));

  EXPECT_EQ(error("menu", "insert", {{"rid", menu}, {"items", {item}}, {"position", 4u}}),
            "menu: position 4 is past the end (3 items)");
  EXPECT_EQ(error("menu", "append", {{"rid", sub}, {"items", {sub}}}),
            "menu: resource " + std::to_string(sub) + " would hold itself");
  const auto inner = make({{"kind", "submenu"}, {"items", {sub}}});
  EXPECT_EQ(error("menu", "append", {{"rid", sub}, {"items", {inner}}}),
            "menu: resource " + std::to_string(inner) + " would hold itself");
  EXPECT_EQ(error("menu", "append", {{"rid", sub}, {"items", {menu}}}),
            "menu: resource " + std::to_string(menu) + " is a menu, which cannot be an item");
  EXPECT_EQ(error("menu", "append", {{"rid", item}, {"items", {check}}}),
            no(item, "a menu or submenu"));
  EXPECT_EQ(error("menu", "append", {{"rid", menu}, {"items", {999999u}}}),
            "resource 999999 not found");
  EXPECT_EQ(kinds(menu).size(), 3u);  // a refused call changes nothing
}

TEST_F(MenuGroupTest, RemoveRemoveAtAndGet) {
  const auto deep = make({{"kind", "item"}, {"id", "deep"}});
  const auto sub = make({{"kind", "submenu"}, {"items", {deep}}});
  const auto item = make({{"kind", "item"}});
  const auto menu = make({{"items", {item, sub}}});
  EXPECT_EQ(value("menu", "get", {{"rid", menu}, {"id", "deep"}}),
            Json({{"rid", deep}, {"id", "deep"}, {"kind", "item"}}));
  EXPECT_EQ(value("menu", "get", {{"rid", menu}, {"id", "none"}}), nullptr);

  EXPECT_EQ(value("menu", "remove", {{"rid", menu}, {"item", item}}), nullptr);
  EXPECT_EQ(error("menu", "remove", {{"rid", menu}, {"item", item}}),
            "menu: resource " + std::to_string(item) + " is not in menu " + std::to_string(menu));
  EXPECT_EQ(value("menu", "remove_at", {{"rid", menu}, {"position", 1u}}), nullptr);
  EXPECT_EQ(value("menu", "remove_at", {{"rid", menu}, {"position", 0u}}), sub);
  EXPECT_EQ(value("menu", "items", {{"rid", menu}}), Json::array());
}

TEST_F(MenuGroupTest, ItemsStillHeldByAMenuComeBackAfterClose) {
  const auto item = make({{"kind", "item"}, {"text", "Kept"}});
  const auto menu = make({{"items", {item}}});
  ASSERT_EQ(value("resources", "close", {{"rid", item}}), nullptr);
  EXPECT_EQ(error("menu", "text", {{"rid", item}}),
            "resource " + std::to_string(item) + " not found");
  EXPECT_EQ(value("menu", "items", {{"rid", menu}})[0]["rid"], item);
  EXPECT_EQ(value("menu", "text", {{"rid", item}}), "Kept");
}

// The page sets how deep menus nest: nothing may recurse that deep, nor walk a shared item twice.
TEST_F(MenuGroupTest, MenusOfAnyDepthAreSearchedAndFreed) {
  const std::string too_many =
      "menu: a menu that is shown can hold at most 10000 items, those of its submenus included";
  std::vector<std::uint64_t> rids;
  const auto top = chain(200'000, &rids);
  EXPECT_EQ(value("menu", "get", {{"rid", top}, {"id", "nothing"}}), nullptr);
  EXPECT_EQ(value("menu", "get", {{"rid", top}, {"id", "bottom"}})["rid"], rids.front());
  const auto sub = make({{"kind", "submenu"}});
  EXPECT_EQ(error("menu", "append", {{"rid", rids[1]}, {"items", {rids[100'000]}}}),
            "menu: resource " + std::to_string(rids[100'000]) + " would hold itself");
  EXPECT_EQ(value("menu", "append", {{"rid", rids[1]}, {"items", {sub}}}), nullptr);
  // The top goes last, and with it the whole chain.
  for (auto rid : rids) ASSERT_EQ(value("resources", "close", {{"rid", rid}}), nullptr);

  // Each level holds the one below twice: 2^60 ways down, 61 entries.
  std::uint64_t level = make({{"kind", "item"}, {"id", "leaf"}});
  for (int i = 0; i < 60; ++i) level = make({{"kind", "submenu"}, {"items", {level, level}}});
  EXPECT_EQ(value("menu", "get", {{"rid", level}, {"id", "nothing"}}), nullptr);
  EXPECT_EQ(value("menu", "get", {{"rid", level}, {"id", "leaf"}})["id"], "leaf");
  EXPECT_EQ(error("menu", "append", {{"rid", level}, {"items", {level}}}),
            "menu: resource " + std::to_string(level) + " would hold itself");
  EXPECT_EQ(error("menu", "popup", {{"rid", level}}), too_many);
}

TEST_F(MenuGroupTest, AShownMenuNestsAtMost64SubmenusAndHoldsAtMost10000Items) {
  const std::string too_deep = "menu: a menu that is shown can nest at most 64 submenus";
  const std::string too_many =
      "menu: a menu that is shown can hold at most 10000 items, those of its submenus included";
  std::vector<std::uint64_t> deep_rids;
  const auto deep = chain(65, &deep_rids);
  EXPECT_EQ(error("menu", "popup", {{"rid", deep}}), too_deep);
  EXPECT_EQ(error("menu", "set_as_window_menu", {{"rid", deep}}), too_deep);
  EXPECT_EQ(error("menu", "set_as_app_menu", {{"rid", deep}}), too_deep);
  EXPECT_TRUE(toolkit->popups.empty());
  EXPECT_TRUE(toolkit->menu_bars.empty());

  std::vector<std::uint64_t> rids;
  const auto bar = chain(64, &rids);
  EXPECT_EQ(value("menu", "popup", {{"rid", bar}}), nullptr);
  EXPECT_EQ(value("menu", "set_as_window_menu", {{"rid", bar}}), nullptr);
  // Deeper inside a shown bar is refused and changes nothing; a plain item is no deeper.
  const auto innermost = rids[1];
  const auto sub = make({{"kind", "submenu"}});
  EXPECT_EQ(error("menu", "append", {{"rid", innermost}, {"items", {sub}}}), too_deep);
  EXPECT_EQ(kinds(innermost), (std::vector<std::string>{"item"}));
  EXPECT_EQ(value("menu", "prepend", {{"rid", innermost}, {"items", {make({{"kind", "item"}})}}}),
            nullptr);
  EXPECT_EQ(kinds(innermost), (std::vector<std::string>{"item", "item"}));
  // A menu not shown can still grow.
  EXPECT_EQ(value("menu", "append", {{"rid", sub}, {"items", {deep_rids[64]}}}), nullptr);

  // Items count once for every place they appear in: 2 + 2 * (the level below) places.
  std::uint64_t level = make({{"kind", "item"}});
  for (int i = 0; i < 12; ++i) level = make({{"kind", "submenu"}, {"items", {level, level}}});
  const auto wide = make({{"items", {level}}});  // 1 + 8190 places
  EXPECT_EQ(value("menu", "popup", {{"rid", wide}}), nullptr);
  EXPECT_EQ(value("menu", "set_as_app_menu", {{"rid", wide}}), nullptr);
  EXPECT_EQ(error("menu", "append", {{"rid", wide}, {"items", {level}}}), too_many);
  EXPECT_EQ(kinds(wide), (std::vector<std::string>{"submenu"}));
  const auto wider = make({{"kind", "submenu"}, {"items", {level, level}}});
  EXPECT_EQ(error("menu", "popup", {{"rid", wider}}), too_many);
}

TEST_F(MenuGroupTest, PropertiesOfTheKindsThatHaveThem) {
  const auto menu = make({});
  const auto item = make({{"kind", "item"}, {"text", "Open"}, {"enabled", false}});
  const auto check = make({{"kind", "check"}, {"checked", true}});
  const auto copy = make({{"kind", "predefined"}, {"item", "copy"}});
  const auto separator = make({{"kind", "predefined"}, {"item", "separator"}});

  EXPECT_EQ(value("menu", "text", {{"rid", item}}), "Open");
  EXPECT_EQ(value("menu", "text", {{"rid", copy}}), "Copy");
  EXPECT_EQ(value("menu", "set_text", {{"rid", item}, {"text", "Open…"}}), nullptr);
  EXPECT_EQ(value("menu", "text", {{"rid", item}}), "Open…");
  EXPECT_EQ(error("menu", "text", {{"rid", menu}}), no(menu, "an item with a text"));
  EXPECT_EQ(error("menu", "set_text", {{"rid", separator}, {"text", "x"}}),
            no(separator, "an item with a text"));

  EXPECT_EQ(value("menu", "is_enabled", {{"rid", item}}), false);
  EXPECT_EQ(value("menu", "set_enabled", {{"rid", item}, {"enabled", true}}), nullptr);
  EXPECT_EQ(value("menu", "is_enabled", {{"rid", item}}), true);
  EXPECT_EQ(error("menu", "set_enabled", {{"rid", item}}),
            "invalid argument `enabled` of command `plugin:menu|set_enabled`: the required key is "
            "missing");

  EXPECT_EQ(value("menu", "is_checked", {{"rid", check}}), true);
  EXPECT_EQ(value("menu", "set_checked", {{"rid", check}, {"checked", false}}), nullptr);
  EXPECT_EQ(value("menu", "is_checked", {{"rid", check}}), false);
  EXPECT_EQ(error("menu", "is_checked", {{"rid", item}}), no(item, "a check item"));
  // "checked" means nothing to a plain item.
  const auto plain = make({{"kind", "item"}, {"checked", true}});
  EXPECT_EQ(error("menu", "is_checked", {{"rid", plain}}), no(plain, "a check item"));
}

TEST_F(MenuGroupTest, Accelerators) {
  const auto item = make({{"kind", "item"}});
  for (const char* good : {"Ctrl+S", "CmdOrCtrl+Shift+z", "alt+F4", "Super+PageUp", "Ctrl++",
                           "Shift+,", "F24", "Control+Option+Meta+Delete", "Esc"})
    EXPECT_EQ(value("menu", "set_accelerator", {{"rid", item}, {"accelerator", good}}), nullptr)
        << good;
  const std::pair<const char*, const char*> bad[] = {
      {"Ctrl+", "no key"},
      {"", "no key"},
      {"Hyper+S", "unknown modifier \"Hyper\""},
      {"Ctrl+Control+S", "a modifier given twice"},
      {"Ctrl+F25", "unknown key"},
      {"Ctrl+F0", "unknown key"},
      {"Ctrl+F01", "unknown key"},
      {"Ctrl+Foo", "unknown key"},
      {"S+Ctrl", "unknown modifier \"S\""},
  };
  for (const auto& [text, why] : bad)
    EXPECT_EQ(error("menu", "set_accelerator", {{"rid", item}, {"accelerator", text}}),
              "invalid accelerator \"" + std::string(text) + "\": " + why);
  EXPECT_EQ(value("menu", "set_accelerator", {{"rid", item}, {"accelerator", nullptr}}), nullptr);
  EXPECT_EQ(error("menu", "new", {{"kind", "item"}, {"accelerator", "Ctrl+Nope"}}),
            "invalid accelerator \"Ctrl+Nope\": unknown key");
  const auto sub = make({{"kind", "submenu"}});
  EXPECT_EQ(error("menu", "set_accelerator", {{"rid", sub}, {"accelerator", "Ctrl+S"}}),
            no(sub, "a plain, check or icon item"));
}

TEST_F(MenuGroupTest, IconsAreImages) {
  const auto image =
      value("image", "new", {{"rgba", {0, 0, 0, 255}}, {"width", 1u}, {"height", 1u}});
  const auto icon = make({{"kind", "icon"}, {"icon", image}});
  const auto item = make({{"kind", "item"}});
  EXPECT_EQ(value("menu", "set_icon", {{"rid", icon}, {"icon", nullptr}}), nullptr);
  EXPECT_EQ(value("menu", "set_icon", {{"rid", icon}, {"icon", image}}), nullptr);
  EXPECT_EQ(error("menu", "set_icon", {{"rid", icon}, {"icon", item}}), no(item, "an image"));
  EXPECT_EQ(error("menu", "set_icon", {{"rid", item}, {"icon", image}}), no(item, "an icon item"));
  EXPECT_EQ(error("menu", "new", {{"kind", "icon"}, {"icon", item}}), no(item, "an image"));
}

TEST_F(MenuGroupTest, PopupOverTheCallerOrTheNamedWindow) {
  (void)testing::open_window(app, "tool-1");
  const auto menu = make({});
  const auto item = make({{"kind", "item"}});
  EXPECT_EQ(value("menu", "popup", {{"rid", menu}}), nullptr);
  EXPECT_EQ(value("menu", "popup", {{"rid", menu}, {"label", "tool-1"}}), nullptr);
  EXPECT_EQ(toolkit->popups, (std::vector<std::string>{"main", "tool-1"}));
  EXPECT_EQ(error("menu", "popup", {{"rid", item}}), no(item, "a menu or submenu"));
  EXPECT_EQ(error("menu", "popup", {{"rid", menu}, {"label", "gone"}}), "window gone not found");
  EXPECT_EQ(toolkit->popups.size(), 2u);
}

TEST_F(MenuGroupTest, MenuBarsShowChangesAndTheApplicationMenuFillsTheRest) {
  (void)testing::open_window(app, "tool-1");
  const auto item = make({{"kind", "item"}});
  const auto own = make({{"items", {item}}});
  const auto shared = make({});
  EXPECT_EQ(value("menu", "set_as_window_menu", {{"rid", own}}), nullptr);
  EXPECT_EQ(toolkit->menu_bars, (std::vector<std::string>{"main"}));
  EXPECT_EQ(value("menu", "set_as_app_menu", {{"rid", shared}}), nullptr);
  EXPECT_EQ(toolkit->menu_bars, (std::vector<std::string>{"main", "main", "tool-1"}));

  toolkit->menu_bars.clear();
  EXPECT_EQ(value("menu", "set_text", {{"rid", item}, {"text", "Renamed"}}), nullptr);
  EXPECT_EQ(toolkit->menu_bars, (std::vector<std::string>{"main", "tool-1"}));

  EXPECT_EQ(value("menu", "set_as_window_menu", {{"rid", shared}, {"label", "tool-1"}}), shared);
  EXPECT_EQ(value("menu", "set_as_window_menu", {{"rid", shared}}), own);
  EXPECT_EQ(value("menu", "set_as_app_menu", {{"rid", own}}), shared);
  EXPECT_EQ(value("menu", "set_as_windows_menu_for_nsapp", {{"rid", own}}), nullptr);
  EXPECT_EQ(value("menu", "set_as_help_menu_for_nsapp", {{"rid", own}}), nullptr);
}

TEST_F(MenuGroupTest, DefaultMenuOfPredefinedItems) {
  const Json bar = value("menu", "create_default");
  const auto rid = bar["rid"].get<std::uint64_t>();
  std::vector<std::string> titles;
  for (const auto& sub : value("menu", "items", {{"rid", rid}})) {
    EXPECT_EQ(sub["kind"], "submenu");
    titles.push_back(value("menu", "text", {{"rid", sub["rid"]}}));
    for (const auto& item : value("menu", "items", {{"rid", sub["rid"]}}))
      EXPECT_EQ(item["kind"], "predefined");
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Window"}));
}

}  // namespace
}  // namespace deskview
