/*
 * Turns permission references into the set of command keys the application may call, then attaches
 * the same kinds of grants to each key. Resolver walks groups and permissions in the table and
 * collects keys in two sets; resolve_capability seeds it and converts the sets into the result. A
 * reference, manifest or pattern that does not resolve ends the process through build_failure, so
 * nothing here returns an error.
 */
#include "capability.hpp"

#include <array>
#include <set>
#include <string>
#include <vector>

#include "build_failure.hpp"
#include "orvel/settings.hpp"
#include "permission_table.hpp"

namespace orvel::config {
namespace {

constexpr std::string_view CORE_DEFAULT = "core:default";
constexpr std::string_view CORE_PREFIX = "core:";
constexpr std::array<std::string_view, 3> WINDOW_PATTERNS = {"main", "orvel-battle-*", "private-*"};

// Three address patterns, each limited to https; the last has a wildcard in place of the
// subdomain.
std::array<std::string, 3> remote_patterns() {
  using namespace orvel::settings;
  return {"https://" + std::string(APP_HOST), "https://" + std::string(SIBLING_PRODUCT_HOST),
          "https://*." + std::string(PLATFORM_DOMAIN)};
}

// An own command is keyed by its name; a command of a built-in group by group and name.
std::string command_key(std::string_view manifest, std::string_view command) {
  // For example, "title" of "core:window" becomes "plugin:window|title", while an own command
  // keeps its bare name.
  if (manifest == APP_MANIFEST) return std::string(command);
  if (manifest.starts_with(CORE_PREFIX)) manifest.remove_prefix(CORE_PREFIX.size());
  return "plugin:" + std::string(manifest) + "|" + std::string(command);
}

// Collects into sets, so a command reached by several routes is kept once. It borrows the table,
// which must outlive it.
class Resolver {
 public:
  explicit Resolver(const deskview::PermissionTable& table) : table_(table) {}

  // `reference` is "<manifest key>:<permission or group>".
  void add(std::string_view reference) {
    // Splits at the last colon because manifest keys contain colons themselves:
    // "core:window:default" is manifest "core:window" and name "default".
    const auto colon = reference.rfind(':');
    if (colon == std::string_view::npos) build_failure("bad permission " + std::string(reference));
    add(reference.substr(0, colon), reference.substr(colon + 1));
  }

  std::set<std::string> allowed, denied;

 private:
  // Looks for a group first and for a single permission only when no group has that name.
  void add(std::string_view manifest_key, std::string_view name) {
    const auto m = table_.find(std::string(manifest_key));
    if (m == table_.end()) build_failure("no manifest " + std::string(manifest_key));
    const deskview::PermissionManifest& manifest = m->second;

    const deskview::PermissionGroup* group = nullptr;
    if (name == DEFAULT_GROUP && manifest.default_group) {
      group = &*manifest.default_group;
    } else if (const auto g = manifest.named_groups.find(std::string(name));
               g != manifest.named_groups.end()) {
      group = &g->second;
    }
    if (group) {
      // A group reached twice adds nothing new, and a cycle must not recurse forever.
      if (!expanded_.insert(std::string(manifest_key) + ":" + std::string(name)).second) return;
      for (const std::string& member : group->members) {
        // A member without a colon belongs to the manifest at hand; one with a colon names its own
        // manifest, as "core:path:default" does inside "core".
        if (member.find(':') == std::string::npos)
          add(manifest_key, member);
        else
          add(std::string_view(member));
      }
      return;
    }
    const auto p = manifest.permissions.find(std::string(name));
    if (p == manifest.permissions.end())
      build_failure("no permission " + std::string(manifest_key) + ":" + std::string(name));
    for (const std::string& c : p->second.commands_allowed)
      allowed.insert(command_key(manifest_key, c));
    for (const std::string& c : p->second.commands_denied)
      denied.insert(command_key(manifest_key, c));
  }

  const deskview::PermissionTable& table_;
  std::set<std::string> expanded_;
};

deskview::LabelGlob compile_glob(std::string_view text) {
  auto glob = deskview::LabelGlob::compile(text);
  if (!glob) build_failure("bad window-label pattern " + std::string(text));
  return std::move(*glob);
}

// Pairs one origin with all the window-label patterns.
deskview::CommandGrant make_grant(deskview::GrantOrigin origin) {
  deskview::CommandGrant grant{.origin = std::move(origin)};
  for (std::string_view text : WINDOW_PATTERNS) grant.window_labels.push_back(compile_glob(text));
  return grant;
}

// Every pattern is compiled anew for every grant: grants share nothing.
std::vector<deskview::CommandGrant> make_grants() {
  std::vector<deskview::CommandGrant> grants;
  grants.push_back(make_grant({.local = true}));
  for (const std::string& text : remote_patterns()) {
    auto pattern = deskview::AddressPattern::compile(text);
    if (!pattern) build_failure("bad address pattern " + text);
    grants.push_back(make_grant({.remote = std::move(pattern)}));
  }
  return grants;
}

}  // namespace

deskview::ResolvedCapability resolve_capability(const deskview::PermissionTable& table) {
  Resolver resolver(table);
  resolver.add(CORE_DEFAULT);
  if (const auto app = table.find(std::string(APP_MANIFEST)); app != table.end()) {
    // The application manifest has no default group, so its allow- permissions are added one by
    // one. Its deny- entries are passed over.
    for (const auto& [id, entry] : app->second.permissions)
      if (id.starts_with("allow-")) resolver.add(std::string(APP_MANIFEST) + ":" + id);
  }

  deskview::ResolvedCapability capability;
  // With the table built by build_permission_table this makes 112 allowed keys, 20 own and 92
  // built-in, each with four grants: one local and three remote.
  for (const std::string& key : resolver.allowed) capability.allowed.emplace(key, make_grants());
  for (const std::string& key : resolver.denied) capability.denied.emplace(key, make_grants());
  return capability;
}

}  // namespace orvel::config
