/*
 * Checks the table of permission manifests in the built context: which manifests exist, how many
 * permissions each holds, how permissions are named, and what the default groups contain. The
 * totals are worked out from the table and compared with fixed numbers, so a changed manifest
 * shows up in its own row and again in the sums. The tests only read the shared context and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "built_context.hpp"

namespace {

const deskview::PermissionTable& table() {
  return built_context().permissions;
}

// Turns a command name into the form used in permission identifiers: "orvel_signin_state" becomes
// "orvel-signin-state". The argument is a copy, so the caller's string is untouched.
std::string hyphenated(std::string s) {
  for (char& c : s)
    if (c == '_') c = '-';
  return s;
}

TEST(PermissionTable, ManifestsAndCounts) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : table()) keys.push_back(key);
  // The vector comparison depends on order. The underscore sorts before the letters, which puts
  // "__app-acl__" first, and "core" precedes the longer names that begin with it.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "__app-acl__", "core", "core:app", "core:event", "core:image", "core:menu",
                      "core:path", "core:resources", "core:tray", "core:webview", "core:window"}));

  // Each first number is twice the count of commands, as a command has an allow and a deny
  // permission: 156 for core:window means 78 commands, of which 28 are in the default group.
  const std::map<std::string, std::pair<std::size_t, std::size_t>> expected = {
      // key: permissions, default-group members
      {"__app-acl__", {40, 0}},  {"core", {0, 9}},           {"core:app", {30, 8}},
      {"core:event", {8, 4}},    {"core:image", {10, 5}},    {"core:menu", {44, 22}},
      {"core:path", {16, 8}},    {"core:resources", {2, 1}}, {"core:tray", {24, 12}},
      {"core:webview", {36, 4}}, {"core:window", {156, 28}},
  };
  std::size_t permissions = 0, groups = 0, builtin_members = 0, commands = 0;
  for (const auto& [key, m] : table()) {
    // A manifest without a row here makes at() throw, which also fails the test.
    const auto& [n_permissions, n_members] = expected.at(key);
    EXPECT_EQ(m.permissions.size(), n_permissions) << key;
    // A missing group counts as 0 members, just as an empty one would. That is why "__app-acl__"
    // gets a separate check for absence at the end.
    EXPECT_EQ(m.default_group ? m.default_group->members.size() : 0, n_members) << key;
    EXPECT_TRUE(m.named_groups.empty()) << key;
    permissions += m.permissions.size();
    if (m.default_group) ++groups;
    // The nine members of "core" name other groups rather than permissions, so they are left out.
    // The remaining 92 are the plugin commands that the capability test expects.
    if (m.default_group && key != "core") builtin_members += m.default_group->members.size();
    for (const auto& [id, e] : m.permissions) commands += e.commands_allowed.size();
  }
  EXPECT_EQ(permissions, 366u);
  EXPECT_EQ(groups, 10u);
  EXPECT_EQ(builtin_members, 92u);
  // Half of the 366 permissions, because only the allow half lists an allowed command.
  EXPECT_EQ(commands, 183u);
  EXPECT_FALSE(table().at("__app-acl__").default_group);
}

// Two permissions per command and nothing else; each names exactly one command.
TEST(PermissionTable, UniformRule) {
  for (const auto& [key, m] : table()) {
    std::set<std::string> allowed, denied;
    for (const auto& [id, e] : m.permissions) {
      EXPECT_EQ(e.identifier, id);
      // Exactly one command in total also guarantees that element 0 exists in whichever list is
      // used below, so this must stay an ASSERT.
      ASSERT_EQ(e.commands_allowed.size() + e.commands_denied.size(), 1u) << key << " " << id;
      if (!e.commands_allowed.empty()) {
        EXPECT_EQ(id, "allow-" + hyphenated(e.commands_allowed[0])) << key;
        allowed.insert(e.commands_allowed[0]);
      } else {
        EXPECT_EQ(id, "deny-" + hyphenated(e.commands_denied[0])) << key;
        denied.insert(e.commands_denied[0]);
      }
    }
    // Equal sets mean that each command that can be allowed can also be denied, and the other way
    // round.
    EXPECT_EQ(allowed, denied) << key;
    // Sets drop duplicates, so a command with two allow permissions would make the left side too
    // small. For core:event, 4 commands times 2 gives 8.
    EXPECT_EQ(allowed.size() * 2, m.permissions.size()) << key;
  }
  const auto& deny = table().at("__app-acl__").permissions.at("deny-orvel-signin-state");
  EXPECT_TRUE(deny.commands_allowed.empty());
  EXPECT_EQ(deny.commands_denied, std::vector<std::string>{"orvel_signin_state"});

  // Shared bare names are told apart by their manifest.
  for (const char* key : {"core:image", "core:menu", "core:tray"})
    EXPECT_EQ(table().at(key).permissions.at("allow-new").commands_allowed,
              std::vector<std::string>{"new"})
        << key;
  // Being in the table is not yet a grant: core:window has allow-set-icon here, while the
  // capability test expects no "plugin:window|set_icon" key.
  for (const char* key : {"core:menu", "core:tray", "core:window"})
    EXPECT_EQ(table().at(key).permissions.at("allow-set-icon").commands_allowed,
              std::vector<std::string>{"set_icon"})
        << key;
}

TEST(PermissionTable, DefaultGroups) {
  for (const auto& [key, m] : table()) {
    // Skips "__app-acl__", which has no group to look into.
    if (!m.default_group) continue;
    EXPECT_EQ(m.default_group->name, "default") << key;
    EXPECT_TRUE(m.default_group->description.empty()) << key;
    // Every member names an allow- permission of its manifest, or another manifest's group.
    for (const std::string& member : m.default_group->members) {
      // The suffix is 8 characters long, so "core:path:default" is cut to the manifest key
      // "core:path".
      if (member.ends_with(":default")) {
        const auto target = table().find(member.substr(0, member.size() - 8));
        ASSERT_NE(target, table().end()) << member;
        EXPECT_TRUE(target->second.default_group) << member;
      } else {
        // A deny permission in a default group would fail here.
        EXPECT_TRUE(member.starts_with("allow-")) << key << " " << member;
        EXPECT_TRUE(m.permissions.contains(member)) << key << " " << member;
      }
    }
  }
  using Members = std::vector<std::string>;
  // Members are compared in their stored order, which is not alphabetical: path comes before
  // event.
  EXPECT_EQ(table().at("core").default_group->members,
            (Members{"core:path:default", "core:event:default", "core:window:default",
                     "core:webview:default", "core:app:default", "core:image:default",
                     "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(table().at("core:app").default_group->members,
            (Members{"allow-version", "allow-name", "allow-deskview-version", "allow-identifier",
                     "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                     "allow-supports-multiple-windows"}));
  EXPECT_EQ(table().at("core:event").default_group->members,
            (Members{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  EXPECT_EQ(table().at("core:webview").default_group->members,
            (Members{"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                     "allow-internal-toggle-devtools"}));
  // Only the two ends are pinned here; the number of members, 28, is checked in
  // ManifestsAndCounts.
  const Members& window = table().at("core:window").default_group->members;
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  // Names are compared whole, so "allow-internal-toggle-maximize", which is in the group, does not
  // count as "allow-toggle-maximize".
  for (const char* changes : {"allow-set-size", "allow-close", "allow-maximize",
                              "allow-toggle-maximize", "allow-hide", "allow-show"})
    EXPECT_EQ(std::ranges::count(window, changes), 0) << changes;
}

}  // namespace
