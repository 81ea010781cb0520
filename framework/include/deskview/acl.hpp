// Permission manifests, the resolved capability and the access check of a page call.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvel/platform/url.hpp"

namespace deskview {

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> commands_allowed;  // bare names
  std::vector<std::string> commands_denied;
};

struct PermissionGroup {
  std::string name;
  std::string description;
  std::vector<std::string> members;  // permission identifiers, in their fixed order
};

struct PermissionManifest {
  std::optional<PermissionGroup> default_group;
  std::map<std::string, PermissionEntry> permissions;  // by identifier, byte order
  std::map<std::string, PermissionGroup> named_groups;
};

using PermissionTable = std::map<std::string, PermissionManifest>;  // by manifest key

// A window-label glob: `*` matches any run of characters (the empty run too); the pattern
// matches the whole label.
class LabelGlob {
 public:
  [[nodiscard]] static std::optional<LabelGlob> compile(std::string_view pattern);
  [[nodiscard]] bool matches(std::string_view label) const;
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A remote page pattern such as "https://app.example.com" or "https://*.example.com". A pattern
// without a path (or with "/") matches any path; without a query or fragment, any of them.
class AddressPattern {
 public:
  [[nodiscard]] static std::optional<AddressPattern> compile(std::string_view pattern);
  [[nodiscard]] bool matches(const orvel::platform::Url& page) const;
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;  // may start with "*." for any subdomain at any depth
  std::optional<std::string> path_, query_, fragment_;
  std::optional<std::uint16_t> port_;
};

struct GrantOrigin {
  bool local = false;                    // the application's own front end
  std::optional<AddressPattern> remote;  // set when not local
};

struct CommandGrant {
  GrantOrigin origin;
  std::vector<LabelGlob> window_labels;
  std::vector<LabelGlob> webview_labels;
  std::optional<std::string> scope;
};

struct ResolvedCapability {
  std::map<std::string, std::vector<CommandGrant>> allowed;  // by command key, byte order
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<std::string, std::vector<std::string>> command_scopes;
  std::map<std::string, std::string> global_scopes;
  bool has_app_manifest = false;
};

// Who made a page call, as the engine reports it (never from data the page sends).
struct CallerIdentity {
  std::string window_label;
  std::string webview_label;
  bool local_frontend = false;               // the page is served by the framework's asset scheme
  std::optional<orvel::platform::Url> page;  // the page's address when it parses
};

// `key` is the bare name of an own command or "plugin:<group>|<command>".
[[nodiscard]] bool capability_allows(const ResolvedCapability& capability, std::string_view key,
                                     const CallerIdentity& caller);

}  // namespace deskview
