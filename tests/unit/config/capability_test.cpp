/*
 * Checks the capability that start-up resolves from the embedded assets, both as data and as an
 * access decision. The first test compares the key list and the grants under each key with a list
 * written out by hand. The later ones build caller identities, a page or the local front end
 * together with a window label, and ask deskview::capability_allows about them. The tests read one
 * shared constant context, so their order does not matter. A command added to or dropped from the
 * capability has to be changed here too, in the list and in the count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "built_context.hpp"
#include "orvel/settings.hpp"

namespace {

const deskview::ResolvedCapability& capability() {
  return built_context().capability;
}

// Spells out the granted commands by hand and turns them into keys, so an unintended grant shows
// up as a difference. Commands may be listed in whatever order reads best, because the result is
// sorted.
std::vector<std::string> expected_keys() {
  // An empty group stands for the own commands, keyed by bare name.
  // clang-format off
  const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"", {"orvel_app_ready", "orvel_gate_open", "orvel_gate_show", "orvel_open_app_window",
          "orvel_open_window", "orvel_signin_forget", "orvel_signin_forget_here",
          "orvel_signin_mint", "orvel_signin_share", "orvel_signin_state", "orvel_update_begin",
          "orvel_update_chunk", "orvel_update_install", "orvel_window_ctl", "tts_available",
          "tts_speak", "tts_stop", "vimo_devtools", "vimo_private_window", "vimo_set_options"}},
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "version", "deskview_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
          "new", "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
          "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
          "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
      {"resources", {"close"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
          "webview_size"}},
      {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position",
          "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
          "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
          "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
          "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  };
  // clang-format on
  std::vector<std::string> keys;
  // A plugin command gets its group as prefix: group "tray" and command "new" give
  // "plugin:tray|new". The empty group adds no prefix, so "tts_stop" stays as it is.
  for (const auto& [group, commands] : groups)
    for (const std::string& c : commands)
      keys.push_back(group.empty() ? c : "plugin:" + group + "|" + c);
  // Sorting mixes the groups: the "plugin:" keys land between "orvel_window_ctl" and
  // "tts_available". The comparison in KeysAndShape depends on position, so it needs this order to
  // be the one in which the allowed map is walked.
  std::ranges::sort(keys);
  return keys;
}

TEST(ResolvedCapability, KeysAndShape) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : capability().allowed) keys.push_back(key);
  // 20 own commands and 92 plugin commands make 112. The bare count gives a short failure message
  // before the long list comparison.
  EXPECT_EQ(keys.size(), 112u);
  EXPECT_EQ(keys, expected_keys());
  EXPECT_TRUE(capability().denied.empty());
  EXPECT_TRUE(capability().command_scopes.empty());
  EXPECT_TRUE(capability().global_scopes.empty());

  const std::string domain(orvel::settings::PLATFORM_DOMAIN);
  // The order counts: grant i is compared with remote[i - 1], so the app host belongs to grant 1,
  // the sibling host to grant 2 and the wildcard to grant 3.
  const std::vector<std::string> remote = {
      "https://" + std::string(orvel::settings::APP_HOST),
      "https://" + std::string(orvel::settings::SIBLING_PRODUCT_HOST), "https://*." + domain};
  for (const auto& [key, grants] : capability().allowed) {
    // This has to be an ASSERT, because the lines below index four grants; a shorter list would be
    // read past its end.
    ASSERT_EQ(grants.size(), 4u) << key;
    // Grant 0 is for the local front end and has no remote pattern; the other three are the
    // reverse.
    EXPECT_TRUE(grants[0].origin.local) << key;
    EXPECT_FALSE(grants[0].origin.remote) << key;
    for (std::size_t i = 0; i < 4; ++i) {
      const deskview::CommandGrant& g = grants[i];
      if (i > 0) {
        EXPECT_FALSE(g.origin.local) << key;
        // Stops the test before the pattern is dereferenced on the next line.
        ASSERT_TRUE(g.origin.remote) << key;
        EXPECT_EQ(g.origin.remote->text(), remote[i - 1]) << key;
      }
      ASSERT_EQ(g.window_labels.size(), 3u) << key;
      EXPECT_EQ(g.window_labels[0].text(), "main");
      EXPECT_EQ(g.window_labels[1].text(), "orvel-battle-*");
      EXPECT_EQ(g.window_labels[2].text(), "private-*");
      // No webview labels are listed, yet callers in "main" are allowed further down, so an empty
      // list restricts nothing and the window label decides.
      EXPECT_TRUE(g.webview_labels.empty()) << key;
      EXPECT_FALSE(g.scope) << key;
    }
  }
}

// The label fills both label fields of the identity. The page has to be text that parse_url
// accepts, since the parsed address is moved out of the result; this holds for "about:blank" and
// "data:" pages too.
deskview::CallerIdentity from_page(std::string_view page, std::string_view label) {
  auto url = orvel::platform::parse_url(page);
  EXPECT_TRUE(url) << page;
  return {std::string(label), std::string(label), false, std::move(*url)};
}

// A local caller is marked by the flag alone and carries no address.
deskview::CallerIdentity from_local(std::string_view label) {
  return {std::string(label), std::string(label), true, std::nullopt};
}

// The path and query are there to show that they play no part in matching: the grants name origins
// only.
const std::string APP_PAGE =
    "https://" + std::string(orvel::settings::APP_HOST) + "/app/tarnel?standalone=1&sv=1.0.0.4";

// Each key is asked for twice because different grants answer: the page is matched by a remote
// grant, the local caller by grant 0.
TEST(ResolvedCapability, MainWindowOnTheAppHostMayCallEveryKey) {
  for (const auto& [key, _] : capability().allowed) {
    EXPECT_TRUE(deskview::capability_allows(capability(), key, from_page(APP_PAGE, "main"))) << key;
    EXPECT_TRUE(deskview::capability_allows(capability(), key, from_local("main"))) << key;
  }
}

// The three pages have origins that the remote patterns cover, and the fourth caller is local, so
// the label alone causes the refusal: "orvel-game" shares "orvel-" with "orvel-battle-*" but not
// the rest.
TEST(ResolvedCapability, GameWindowIsRefusedEverything) {
  for (const auto& [key, _] : capability().allowed) {
    for (const auto& caller :
         {from_page(APP_PAGE, "orvel-game"), from_page("https://www.orvel.test/", "orvel-game"),
          from_page("https://vimo.orvel.test/", "orvel-game"), from_local("orvel-game")}) {
      EXPECT_FALSE(deskview::capability_allows(capability(), key, caller)) << key;
    }
  }
}

TEST(ResolvedCapability, CallTable) {
  // The rows below spell the hosts out, so under other settings their expected results would mean
  // nothing. The test stops here in that case.
  ASSERT_EQ(orvel::settings::APP_HOST, "app.orvel.test") << "the table needs the test settings";
  ASSERT_EQ(orvel::settings::SIBLING_PRODUCT_HOST, "vimo.orvel.test");
  ASSERT_EQ(orvel::settings::PLATFORM_DOMAIN, "orvel.test");
  struct Case {
    // Keys are matched whole. "set_size" and "window|is_visible" lack parts of a key and are
    // refused, and "plugin:window|set_size" has no grant, so even the local front end is refused.
    const char* key;
    const char* page;  // nullptr: the local front end
    // A star may stand for nothing, so "orvel-battle-" passes and "orvel-battle" fails. "main" has
    // no star and is case-sensitive, which refuses "main-2" and "Main".
    const char* label;
    bool allowed;
  };
  // Most rows differ from an accepted call in one respect only, so a failing row points at the
  // rule that broke. Keep that when adding rows.
  const Case cases[] = {
      // Window labels.
      {"orvel_app_ready", "https://app.orvel.test/", "orvel-battle-", true},
      {"orvel_app_ready", "https://app.orvel.test/", "orvel-battle-42", true},
      {"orvel_app_ready", "https://app.orvel.test/", "private-x", true},
      {"orvel_app_ready", "https://app.orvel.test/", "private-", true},
      {"orvel_app_ready", "https://app.orvel.test/", "orvel-battle", false},
      {"orvel_app_ready", "https://app.orvel.test/", "private", false},
      {"orvel_app_ready", "https://app.orvel.test/", "Main", false},
      {"orvel_app_ready", "https://app.orvel.test/", "main-2", false},
      {"orvel_app_ready", "https://app.orvel.test/", "", false},
      // Page origins.
      {"orvel_app_ready", "https://app.orvel.test:8443/other?x=1#y", "main", true},
      {"orvel_app_ready", "https://vimo.orvel.test/", "main", true},
      {"orvel_app_ready", "https://www.orvel.test/", "main", true},
      {"orvel_app_ready", "https://deep.sub.orvel.test/", "main", true},
      {"orvel_app_ready", nullptr, "private-x", true},
      {"orvel_app_ready", "https://orvel.test/", "main", false},
      {"orvel_app_ready", "http://app.orvel.test/", "main", false},
      {"orvel_app_ready", "http://www.orvel.test/", "main", false},
      {"orvel_app_ready", "https://foreign.test/", "main", false},
      {"orvel_app_ready", "https://app.orvel.test.foreign.test/", "main", false},
      {"orvel_app_ready", "https://notorvel.test/", "main", false},
      {"orvel_app_ready", "about:blank", "main", false},
      {"orvel_app_ready", "data:text/html,x", "main", false},
      {"orvel_app_ready", "file:///index.html", "main", false},
      // Keys.
      {"plugin:window|is_visible", "https://app.orvel.test/", "main", true},
      {"plugin:window|internal_toggle_maximize", "https://app.orvel.test/", "main", true},
      {"plugin:window|set_size", "https://app.orvel.test/", "main", false},
      {"plugin:window|set_size", nullptr, "main", false},
      {"plugin:webview|create_webview_window", "https://app.orvel.test/", "main", false},
      {"plugin:app|app_hide", "https://app.orvel.test/", "main", false},
      {"plugin:app|deskview_version", "https://app.orvel.test/", "main", true},
      {"plugin:tray|new", "https://app.orvel.test/", "main", true},
      {"plugin:tray|set_icon", "https://app.orvel.test/", "main", true},
      {"vimo_devtools", "https://app.orvel.test/", "main", true},
      {"vimo_private_window", "https://www.orvel.test/", "private-1", true},
      {"set_size", "https://app.orvel.test/", "main", false},
      {"plugin:window|", "https://app.orvel.test/", "main", false},
      {"window|is_visible", "https://app.orvel.test/", "main", false},
      {"orvel_unknown", "https://app.orvel.test/", "main", false},
      {"", "https://app.orvel.test/", "main", false},
  };
  for (const Case& c : cases) {
    const auto caller = c.page ? from_page(c.page, c.label) : from_local(c.label);
    EXPECT_EQ(deskview::capability_allows(capability(), c.key, caller), c.allowed)
        << c.key << " from " << (c.page ? c.page : "(local)") << " in '" << c.label << "'";
  }
}

}  // namespace
