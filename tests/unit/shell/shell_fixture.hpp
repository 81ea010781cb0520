// A shell application on the headless backend: the real context, dispatcher and set-up step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "deskview/app.hpp"
#include "deskview/headless.hpp"
#include "deskview/window_builder.hpp"
#include "dispatcher.hpp"
#include "orvel/config/app_context.hpp"
#include "setup.hpp"

namespace orvel::shell::test {

inline deskview::AppContext shell_context() {
  deskview::AppContext context;
  config::build_app_context(context, config::embedded_assets());
  return context;
}

// Builds the application; `start_address` must outlive it.
inline deskview::App build_shell_app(const std::string& start_address,
                                     std::string title = "Tarnel") {
  deskview::AppBuilder builder;
  builder.invoke_handler(handle_invoke);
  builder.setup([capture = SetupCapture{std::move(title), start_address}](
                    deskview::App& app) mutable { return setup_app(std::move(capture), app); });
  auto app = builder.build(shell_context());
  if (!app) throw std::runtime_error(app.error().text());
  return std::move(*app);
}

}  // namespace orvel::shell::test
