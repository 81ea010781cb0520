// A GTK application for a test runs in a forked child, since run() ends the process; what its
// pages found comes back in a report file.
#pragma once

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/test_env.hpp"

#include "deskview/acl.hpp"
#include "deskview/app.hpp"
#include "deskview/context.hpp"
#include "deskview/invoke.hpp"
#include "deskview/json.hpp"
#include "deskview/window_builder.hpp"

namespace deskview::testing {

// The front end as one page, /index.html.
class SinglePage final : public AssetReader {
 public:
  explicit SinglePage(std::string html) : html_(std::move(html)) {}
  std::optional<std::string> get(std::string_view path) const override {
    if (path == "/index.html") return html_;
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string_view>> iterate() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::string html_;
};

// Grants each command to the local front end in windows whose label matches `label`.
inline void allow_local(AppContext& context, std::initializer_list<const char*> commands,
                        const char* label = "main") {
  context.capability.has_app_manifest = true;
  for (const char* command : commands) {
    CommandGrant grant;
    grant.origin.local = true;
    grant.window_labels.push_back(*LabelGlob::compile(label));
    context.capability.allowed[command].push_back(std::move(grant));
  }
}

// Builds the application and runs it; never returns.
[[noreturn]] inline void run_child_app(AppBuilder& builder, AppContext context) {
  auto app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().text().c_str());
    std::_Exit(2);
  }
  // A safety net for a page that never reports; not a timing of the test.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(90));
    std::_Exit(3);
  }).detach();
  app->run();
}

// Writes a "report" call's arguments to `path` as the report, answers it and ends the app.
inline void answer_report(Invoke& call, const std::filesystem::path& path) {
  std::ofstream(path) << std::get<Json>(call.payload()).dump();
  call.resolve(nullptr);
  call.app().exit(0);
}

// A set-up that opens the front end's page in the window "main".
inline void open_main_page(AppBuilder& builder) {
  builder.setup([](App& app) -> std::expected<void, Error> {
    auto window = WindowBuilder(app, "main", WindowUrl::app_file("index.html")).build();
    if (!window) return std::unexpected(window.error());
    return {};
  });
}

// Where the child writes its report.
inline std::filesystem::path report_path(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("deskview-" + name + "-" + std::to_string(::getpid()) + ".json");
}

// The report, read and removed; discarded when the child wrote none.
inline Json take_report(const std::filesystem::path& path) {
  Json r;
  {
    std::ifstream in(path);
    r = Json::parse(in, nullptr, false);
  }
  std::filesystem::remove(path);
  return r;
}

// Runs `run_app` in a forked child that must end with `exit_code`, and gives the report it
// wrote. Forked without a new exec, so the child writes where this process reads; GTK starts in
// the child only.
inline Json run_in_child(const std::string& name,
                         void (*run_app)(const std::filesystem::path& report), int exit_code = 0) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto report = report_path(name);
  EXPECT_EXIT(run_app(report), ::testing::ExitedWithCode(exit_code), "");
  return take_report(report);
}

}  // namespace deskview::testing
