// Label globs, remote page patterns and the access check of one page call.
#include <algorithm>

#include "deskview/acl.hpp"

namespace deskview {
namespace {

// `*` matches any run, the empty run included; everything else matches itself. Greedy with
// backtracking to the last star, so the cost stays linear in practice.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

constexpr std::string_view WILDCARD_LABEL = "*.";
// Stands in for the wildcard while the URL parser reads the pattern; any plain label will do.
constexpr std::string_view PLACEHOLDER_LABEL = "x.";

bool host_matches(std::string_view pattern_host, std::string_view page_host) {
  if (!pattern_host.starts_with(WILDCARD_LABEL)) return page_host == pattern_host;
  // "*.d" matches every host ending in ".d" at any depth, never "d" itself.
  const std::string_view suffix = pattern_host.substr(1);
  return page_host.size() > suffix.size() && page_host.ends_with(suffix);
}

bool origin_matches(const GrantOrigin& origin, const CallerIdentity& caller) {
  if (origin.local) return caller.local_frontend;
  return origin.remote && caller.page && origin.remote->matches(*caller.page);
}

bool any_glob_matches(const std::vector<LabelGlob>& globs, std::string_view label) {
  return std::ranges::any_of(globs, [&](const LabelGlob& g) { return g.matches(label); });
}

bool grant_matches(const CommandGrant& grant, const CallerIdentity& caller) {
  return origin_matches(grant.origin, caller) &&
         (any_glob_matches(grant.webview_labels, caller.webview_label) ||
          any_glob_matches(grant.window_labels, caller.window_label));
}

bool any_grant_matches(const std::map<std::string, std::vector<CommandGrant>>& grants,
                       std::string_view key, const CallerIdentity& caller) {
  const auto it = grants.find(std::string(key));
  if (it == grants.end()) return false;
  return std::ranges::any_of(it->second,
                             [&](const CommandGrant& g) { return grant_matches(g, caller); });
}

}  // namespace

std::optional<LabelGlob> LabelGlob::compile(std::string_view pattern) {
  LabelGlob glob;
  glob.text_ = pattern;
  return glob;
}

bool LabelGlob::matches(std::string_view label) const {
  return glob_match(text_, label);
}

std::optional<AddressPattern> AddressPattern::compile(std::string_view pattern) {
  // The URL parser may reject or rewrite a `*`, so a leading wildcard label is swapped for a
  // plain one before parsing and restored afterwards.
  std::string parse_text(pattern);
  bool wildcard = false;
  if (const auto sep = parse_text.find("://"); sep != std::string::npos) {
    if (std::string_view(parse_text).substr(sep + 3).starts_with(WILDCARD_LABEL)) {
      parse_text.replace(sep + 3, WILDCARD_LABEL.size(), PLACEHOLDER_LABEL);
      wildcard = true;
    }
  }
  const auto url = orvel::platform::parse_url(parse_text);
  if (!url || !url->has_host()) return std::nullopt;
  std::string host = url->hostname();
  if (host.empty()) return std::nullopt;
  if (wildcard) {
    if (!host.starts_with(PLACEHOLDER_LABEL)) return std::nullopt;
    host.replace(0, PLACEHOLDER_LABEL.size(), WILDCARD_LABEL);
  }
  // Only a whole leading label may be a wildcard.
  if (host.find('*', wildcard ? 1 : 0) != std::string::npos) return std::nullopt;

  AddressPattern out;
  out.text_ = pattern;
  out.scheme_ = url->scheme();
  out.host_ = std::move(host);
  out.port_ = url->port_number();
  if (const auto path = url->pathname(); path != "/" && !path.empty()) out.path_ = path;
  if (auto query = url->search(); !query.empty()) out.query_ = std::move(query);
  if (auto fragment = url->hash(); !fragment.empty()) out.fragment_ = std::move(fragment);
  return out;
}

// A part the pattern leaves out matches anything, the port among them: the application host
// may be served on any port.
bool AddressPattern::matches(const orvel::platform::Url& page) const {
  if (page.scheme() != scheme_) return false;
  if (!host_matches(host_, page.hostname())) return false;
  if (port_ && page.port_number() != port_) return false;
  if (path_ && !glob_match(*path_, page.pathname())) return false;
  if (query_ && !glob_match(*query_, page.search())) return false;
  if (fragment_ && !glob_match(*fragment_, page.hash())) return false;
  return true;
}

bool capability_allows(const ResolvedCapability& capability, std::string_view key,
                       const CallerIdentity& caller) {
  if (any_grant_matches(capability.denied, key, caller)) return false;
  return any_grant_matches(capability.allowed, key, caller);
}

}  // namespace deskview
