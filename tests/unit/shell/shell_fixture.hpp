// A shell application on the headless backend: the real context, dispatcher and set-up step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../common/test_env.hpp"
#include "deskview/app.hpp"
#include "deskview/headless.hpp"
#include "deskview/window_builder.hpp"
#include "dispatcher.hpp"
#include "orvel/config/app_context.hpp"
#include "orvel/settings.hpp"
#include "setup.hpp"

namespace orvel::shell::test {

// Fills the context through the application's own configuration and embedded assets, so tests meet
// the same settings as the program.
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
  // The hook gives its capture away when it runs, which is why the lambda is mutable and why one
  // application should be set up only once.
  builder.setup([capture = SetupCapture{std::move(title), start_address}](
                    deskview::App& app) mutable { return setup_app(std::move(capture), app); });
  auto app = builder.build(shell_context());
  // The exception lets callers receive a plain App; inside a test GoogleTest reports it as a
  // failure.
  if (!app) throw std::runtime_error(app.error().text());
  return std::move(*app);
}

// A set-up shell application, shared sign-in off, with its main window; windows opened on
// addresses and page calls answered through the whole bridge.
class ShellApp : public testing::Test {
 protected:
  void SetUp() override {
    // The switch must be set before the set-up step runs, or the sign-in path would depend on the
    // caller's environment.
    env_.set("ORVEL_SHARED_SIGNIN", "0");
    app_.emplace(build_shell_app(start_));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(deskview::headless::run_setup(*app_).has_value());
    testing::internal::GetCapturedStderr();
  }

  // The label must not be in use yet, "main" included, because the framework refuses a second
  // window of the same label.
  deskview::Window open(const std::string& label, const std::string& url, bool visible = true) {
    auto parsed = platform::parse_url(url);
    EXPECT_TRUE(parsed.has_value()) << url;
    auto window = deskview::WindowBuilder(app_->handle(), label,
                                          deskview::WindowUrl::external(std::move(*parsed)))
                      .visible(visible)
                      .build();
    EXPECT_TRUE(window.has_value());
    return *window;
  }

  // Sends the command as a page would, with the application's invoke key, and runs the event loop
  // until the reply is answered, so the caller can read it at once. The default payload is an
  // empty object, that is, no arguments.
  std::shared_ptr<deskview::headless::ReplyProbe> call(
      const deskview::Window& window, std::string command,
      deskview::Payload payload = deskview::Json::object()) {
    auto reply = deskview::headless::page_call(window, deskview::headless::invoke_key(*app_),
                                               std::move(command), std::move(payload));
    EXPECT_TRUE(deskview::headless::run_until(*app_, [&] { return reply->answered(); }));
    return reply;
  }

  // The order of these members matters: app_ is last and so destroyed first, while start_, which
  // it refers to, and the environment still stand.
  orvel::test::ScopedEnv env_;
  std::string start_{settings::START_ADDRESS};
  std::string host_{settings::APP_HOST};
  std::optional<deskview::App> app_;
};

}  // namespace orvel::shell::test
