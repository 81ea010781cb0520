// A GTK application for a test runs in a forked child, since run() ends the process; what its
// pages found comes back in a report file.
#pragma once

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "deskview/app.hpp"
#include "deskview/json.hpp"

namespace deskview::testing {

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

}  // namespace deskview::testing
