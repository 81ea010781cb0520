/*
 * Case tables pin how a caller's right to run a command is judged: label globs against window and
 * webview labels, address patterns against the page's parsed URL, and a capability whose grants
 * combine both. The first tests take each matcher alone. The last one builds a capability from
 * compiled matchers through the helpers below and asks for the verdict on a set of callers, so a
 * broken matcher can make it fail too.
 */
#include <gtest/gtest.h>

#include "deskview/acl.hpp"

namespace {

TEST(LabelGlob, MatchesWholeLabel) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // A star takes a run of characters, the empty run included, and the fixed parts must cover the
  // rest of the label from its first to its last character, with case kept. Under "a*b*c" the
  // label "acb" fails because no c follows the b. "abcbc" passes only when the pattern's c is tied
  // to the end of the label, not to the first c found.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "mains", false},
      {"main", "xmain", false},
      {"main", "Main", false},
      {"main", "", false},
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {"*", "any label", true},
      {"orvel-battle-*", "orvel-battle-", true},
      {"orvel-battle-*", "orvel-battle-3", true},
      {"orvel-battle-*", "orvel-battle", false},
      {"orvel-battle-*", "x-orvel-battle-3", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "acb", false},
      {"a*b*c", "abcbc", true},
      {"*ab", "aab", true},  // needs to back off the first guess
      {"*ab", "aba", false},
      {"a**", "a", true},
      {"*-*", "-", true},
  };
  for (const Case& c : cases) {
    const auto glob = deskview::LabelGlob::compile(c.pattern);
    // An assertion, because the result is dereferenced right below; the later checks only record a
    // failure, so one bad row does not hide the rows after it.
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob->text(), c.pattern);
    EXPECT_EQ(glob->matches(c.label), c.matches) << c.pattern << " ~ " << c.label;
  }
}

TEST(AddressPattern, CompilesOnlyPlainOrLeadingWildcardHosts) {
  for (const char* ok : {"https://app.orvel.test", "https://*.orvel.test", "https://*.orvel.test/",
                         "https://app.orvel.test:8443/app/*?q=1#f", "http://localhost"}) {
    const auto p = deskview::AddressPattern::compile(ok);
    ASSERT_TRUE(p) << ok;
    // The text comes back as written, so a pattern without a trailing slash does not gain one.
    EXPECT_EQ(p->text(), ok);
  }
  // A star must be the whole leftmost part of the host with a fixed domain after it. It is refused
  // when it shares its part with letters, stands alone, sits further right or appears twice. A
  // text without a scheme, or with a scheme but no host, is refused as well.
  for (const char* bad :
       {"", "not a pattern", "https://", "https://a*.orvel.test", "https://*", "https://app.*.test",
        "https://*.*.test", "*.orvel.test", "mailto:someone@orvel.test"}) {
    EXPECT_FALSE(deskview::AddressPattern::compile(bad)) << bad;
  }
}

TEST(AddressPattern, Matches) {
  struct Case {
    const char* pattern;
    const char* page;
    bool matches;
  };
  // A path of just "/" counts as no path at all. That is why a pattern ending in "/?a=1" takes the
  // page "/x?a=1": only the query is compared, and "a=2" fails on it. A fragment in the pattern is
  // compared too, so "/#top" refuses the same page without one.
  const Case cases[] = {
      // A pattern without path, query or fragment takes any of them, and any port.
      {"https://app.orvel.test", "https://app.orvel.test/", true},
      {"https://app.orvel.test", "https://app.orvel.test/app/tarnel?standalone=1#x", true},
      {"https://app.orvel.test", "https://app.orvel.test:8443/", true},
      {"https://app.orvel.test", "https://APP.orvel.test/", true},
      {"https://app.orvel.test", "http://app.orvel.test/", false},
      {"https://app.orvel.test", "wss://app.orvel.test/", false},
      {"https://app.orvel.test", "https://www.app.orvel.test/", false},
      {"https://app.orvel.test", "https://app.orvel.test.foreign.test/", false},
      {"https://app.orvel.test", "https://app.orvel.test./", false},
      {"https://app.orvel.test/", "https://app.orvel.test/deep/path", true},
      // The wildcard takes subdomains at any depth, never the bare domain.
      {"https://*.orvel.test", "https://www.orvel.test/", true},
      {"https://*.orvel.test", "https://deep.sub.orvel.test/x", true},
      {"https://*.orvel.test", "https://orvel.test/", false},
      {"https://*.orvel.test", "https://evilorvel.test/", false},
      {"https://*.orvel.test", "https://orvel.test.foreign.test/", false},
      {"https://*.orvel.test", "http://www.orvel.test/", false},
      // Parts the pattern gives must match.
      {"https://app.orvel.test:8443", "https://app.orvel.test:8443/", true},
      {"https://app.orvel.test:8443", "https://app.orvel.test/", false},
      {"https://app.orvel.test/app/*", "https://app.orvel.test/app/tarnel", true},
      {"https://app.orvel.test/app/*", "https://app.orvel.test/other", false},
      {"https://app.orvel.test/?a=1", "https://app.orvel.test/x?a=1", true},
      {"https://app.orvel.test/?a=1", "https://app.orvel.test/x?a=2", false},
      {"https://app.orvel.test/#top", "https://app.orvel.test/#top", true},
      {"https://app.orvel.test/#top", "https://app.orvel.test/", false},
  };
  for (const Case& c : cases) {
    const auto pattern = deskview::AddressPattern::compile(c.pattern);
    const auto page = orvel::platform::parse_url(c.page);
    // Both sides must parse before they are dereferenced; a row with an unreadable address stops
    // the test instead of passing as a mismatch.
    ASSERT_TRUE(pattern && page) << c.pattern << " " << c.page;
    EXPECT_EQ(pattern->matches(*page), c.matches) << c.pattern << " ~ " << c.page;
  }
}

// Builds one grant for an origin and two label lists. Each label must be a valid glob, since the
// compiled result is dereferenced unchecked. Leaving out `webviews` gives a grant that can match
// by window label alone.
deskview::CommandGrant grant(deskview::GrantOrigin origin, std::vector<const char*> windows,
                             std::vector<const char*> webviews = {}) {
  deskview::CommandGrant g{.origin = std::move(origin)};
  for (const char* w : windows) g.window_labels.push_back(*deskview::LabelGlob::compile(w));
  for (const char* w : webviews) g.webview_labels.push_back(*deskview::LabelGlob::compile(w));
  return g;
}

// A caller that is not local and shows a page address, as remote grants need. `page` must parse,
// since the result is dereferenced unchecked.
deskview::CallerIdentity remote(const char* page, const char* window, const char* webview = "") {
  return {window, webview, false, *orvel::platform::parse_url(page)};
}

TEST(CapabilityCheck, DeniedFirstThenOriginThenLabels) {
  deskview::ResolvedCapability cap;
  cap.allowed["cmd"].push_back(
      grant({.remote = deskview::AddressPattern::compile("https://a.test")}, {"main"}));
  // The two grants for "cmd" differ in both origin and label, which shows that one grant has to
  // match in full. A remote page in window "local-1" has the first grant's origin and the second
  // one's label, and is still refused.
  cap.allowed["cmd"].push_back(grant({.local = true}, {"local-*"}));
  cap.allowed["both"].push_back(grant({.local = true}, {"main"}));
  cap.allowed["both"].push_back(
      grant({.remote = deskview::AddressPattern::compile("https://a.test")}, {"main"}));
  // With an empty window list only the webview label can satisfy this grant: webview "inner" in
  // window "window" passes, and the swapped pair fails.
  cap.allowed["by-webview"].push_back(
      grant({.remote = deskview::AddressPattern::compile("https://a.test")}, {}, {"inner"}));
  // The denial covers local callers only, so the local "main" loses "both" despite its allowance,
  // while the remote "main" keeps it.
  cap.denied["both"].push_back(grant({.local = true}, {"main"}));

  deskview::CallerIdentity local{"local-1", "local-1", true, std::nullopt};
  deskview::CallerIdentity local_main{"main", "main", true, std::nullopt};
  // Neither local nor on a page: its label fits the remote grant for "cmd", but there is no
  // address to compare, so it must be refused.
  deskview::CallerIdentity no_page{"main", "main", false, std::nullopt};

  struct Case {
    const char* key;
    deskview::CallerIdentity caller;
    bool allowed;
  };
  const Case cases[] = {
      {"cmd", remote("https://a.test/x", "main"), true},
      {"cmd", remote("https://b.test/x", "main"), false},
      {"cmd", remote("https://a.test/x", "local-1"), false},  // label of the other grant
      {"cmd", local, true},
      {"cmd", local_main, false},
      {"cmd", no_page, false},
      {"missing", remote("https://a.test/x", "main"), false},
      // A matching denial wins over a matching allowance; one that does not match is no denial.
      {"both", local_main, false},
      {"both", remote("https://a.test/x", "main"), true},
      {"by-webview", remote("https://a.test/x", "window", "inner"), true},
      {"by-webview", remote("https://a.test/x", "inner", "window"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deskview::capability_allows(cap, c.key, c.caller), c.allowed)
        << c.key << " " << c.caller.window_label << " "
        << (c.caller.page ? c.caller.page->href() : "(local)");
  }
}

}  // namespace
