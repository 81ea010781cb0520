// A small headless application for the framework's tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/headless.hpp"
#include "deskview/window_builder.hpp"

namespace deskview::testing {

// Builds headless applications and windows for tests, turning a setup failure into an exception so
// that a test's first lines stay free of checks. A test goes from context_allowing to build_app to
// open_window, whose windows show app_page unless given another address.
inline constexpr const char* app_page = "https://app.example.test/panel";

// A null `remote` leaves the remote origin unset. Labels and remote patterns must be well formed,
// because the compiled globs are dereferenced unchecked.
inline CommandGrant make_grant(bool local, const char* remote,
                               std::initializer_list<const char*> labels) {
  CommandGrant g;
  g.origin.local = local;
  if (remote) g.origin.remote = AddressPattern::compile(remote);
  for (const char* l : labels) g.window_labels.push_back(*LabelGlob::compile(l));
  return g;
}

// Every key is granted to the local front end and to https://app.example.test, for windows
// labelled "main" or "tool-*".
inline void allow(ResolvedCapability& cap, const std::string& key) {
  // Assigns rather than appends, so allowing a key again replaces its grants instead of doubling
  // them.
  cap.allowed[key] = {make_grant(true, nullptr, {"main", "tool-*"}),
                      make_grant(false, "https://app.example.test", {"main", "tool-*"})};
}

inline AppContext context_allowing(std::initializer_list<const char*> keys) {
  AppContext context;
  context.config.product_name = "Test";
  context.capability.has_app_manifest = true;
  for (const char* k : keys) allow(context.capability, k);
  return context;
}

inline App build_app(AppBuilder builder, AppContext context) {
  auto app = builder.build(std::move(context));
  if (!app) throw std::runtime_error(app.error().text());
  return std::move(*app);
}

inline Window open_window(const AppHandle& app, const std::string& label,
                          const std::string& url = app_page) {
  // `url` has to parse: the result is dereferenced before the builder can report anything.
  auto w = WindowBuilder(app, label, WindowUrl::external(*orvel::platform::parse_url(url))).build();
  if (!w) throw std::runtime_error(w.error().text());
  return *w;
}

}  // namespace deskview::testing
