/*
 * Runs the shell's set-up step on the headless backend and checks what it leaves behind: the main
 * window's settings, the sign-in line on standard error, the update slot, and the error when the
 * window cannot be created. The first three tests go through run_setup_with, which fixes the
 * environment, builds an application, runs the step and returns the window's record with the
 * captured log. The last two build the application themselves, because they need to look at it or
 * change it before the step runs.
 */
#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "orvel/settings.hpp"
#include "shell_fixture.hpp"
#include "update_slot.hpp"

namespace orvel::shell {
namespace {

using deskview::headless::record;

struct SetupResult {
  deskview::headless::WindowRecord main;
  std::string log;
};

// A null shared_signin leaves the variable unset, which is a different case from an empty string.
// The environment and the scratch directory are declared before the application and so outlive it.
// The record is moved into the result, so callers can read it after the application is gone.
SetupResult run_setup_with(const std::string& start_address, const char* shared_signin) {
  orvel::test::ScopedEnv env;
  env.set("ORVEL_SHARED_SIGNIN",
          shared_signin ? std::optional<std::string>(shared_signin) : std::nullopt);
  // With shared sign-in on, the start finds no vault here and leaves no state behind.
  orvel::test::ScratchDir state("setup-signin");
  env.set("ORVEL_SIGNIN_DIR", state.path().string());
  // No bus listens at this path, so the session bus of the user who runs the tests stays out of
  // the result.
  env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvel-test-bus");
  auto app = test::build_shell_app(start_address);
  EXPECT_TRUE(app.windows().empty()) << "no window may exist before the set-up step";
  // The capture covers run_setup alone: it starts after the build and ends before the pending
  // events run, so the log can be compared as a whole.
  testing::internal::CaptureStderr();
  auto setup = deskview::headless::run_setup(app);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(setup.has_value());
  deskview::headless::run_pending(app);
  auto window = app.window("main");
  EXPECT_TRUE(window.has_value());
  auto main = record(*window);
  EXPECT_TRUE(main.has_value());
  return {std::move(*main), std::move(log)};
}

TEST(SetupStep, BuildsTheMainWindowWithItsSettings) {
  const std::string start(settings::START_ADDRESS);
  const SetupResult result = run_setup_with(start, "0");
  const deskview::WindowSettings& s = result.main.settings;
  EXPECT_EQ(s.label, "main");
  ASSERT_NE(s.url.external_url(), nullptr);
  EXPECT_EQ(s.url.external_url()->href(), start);
  EXPECT_EQ(s.title, "Tarnel");
  EXPECT_EQ(s.inner_size, (deskview::LogicalSize{1280, 800}));
  ASSERT_TRUE(s.min_inner_size.has_value());
  EXPECT_EQ(*s.min_inner_size, (deskview::LogicalSize{480, 360}));
  EXPECT_TRUE(s.maximized);
  EXPECT_TRUE(s.visible);
  EXPECT_FALSE(s.drag_drop);
  // The size must stop the test when it is wrong, since the next checks index the first script.
  ASSERT_EQ(s.init_scripts.size(), 1u);
  EXPECT_TRUE(s.init_scripts[0].top_frame_only);
  // No installer key on this system: the boot language is empty.
  EXPECT_TRUE(s.init_scripts[0].text.starts_with("window.__OV_PANEL_URL=\"" + start +
                                                 "\";\nwindow.__OV_BOOT_LANG=\"\";\n"));
}

TEST(SetupStep, SharedSigninSwitchDecidesTheStartLogLine) {
  const std::string start(settings::START_ADDRESS);
  struct Case {
    const char* value;
    bool off;
  };
  // Blanks around the 0 are ignored, but "00" does not switch sign-in off, so the text is compared
  // and not its numeric value. Empty and unset both leave it on; with no vault to be found, the
  // window still opens the start address.
  const Case cases[] = {{"0", true}, {" 0\t", true}, {"00", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    const SetupResult result = run_setup_with(start, c.value);
    // Exactly one start line.
    EXPECT_EQ(result.log, c.off ? "[orvel-signin] start: off\n"
                                : "[orvel-signin] start: own sign-in (no-vault)\n")
        << (c.value ? c.value : "(unset)");
    ASSERT_NE(result.main.settings.url.external_url(), nullptr);
    EXPECT_EQ(result.main.settings.url.external_url()->href(), start);
  }
}

TEST(SetupStep, AnAddressNotStartingWithLowerCaseHttpOpensTheEmbeddedPage) {
  const std::string host(settings::APP_HOST);
  std::string upper_host;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char c : host) upper_host += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // One address has its scheme in capitals, the other begins with a space; either is enough to get
  // index.html instead of the external page.
  for (const std::string& start :
       {"HTTPS://" + upper_host + "/app/tarnel", " https://" + host + "/app/tarnel"}) {
    const SetupResult result = run_setup_with(start, "0");
    const deskview::WindowSettings& s = result.main.settings;
    ASSERT_NE(s.url.app_path(), nullptr) << start;
    EXPECT_EQ(*s.url.app_path(), "index.html");
    // The script still carries the start address as given.
    EXPECT_NE(s.init_scripts[0].text.find(start), std::string::npos);
  }
}

TEST(SetupStep, RegistersAnEmptyUpdateSlot) {
  orvel::test::ScopedEnv env;
  env.set("ORVEL_SHARED_SIGNIN", "0");
  const std::string start(settings::START_ADDRESS);
  auto app = test::build_shell_app(start);
  // Nothing is registered by the build, so the slot found later comes from the set-up step.
  EXPECT_EQ(app.state<UpdateSlot>(), nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(deskview::headless::run_setup(app).has_value());
  // The text is dropped, but the capture has to be ended before another one can start.
  testing::internal::GetCapturedStderr();
  const UpdateSlot* slot = app.state<UpdateSlot>();
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(slot->download.path);
  EXPECT_EQ(slot->download.total, 0u);
  EXPECT_EQ(slot->download.received, 0u);
}

TEST(SetupStep, AMainWindowTheFrameworkCannotCreateIsTheHookError) {
  orvel::test::ScopedEnv env;
  env.set("ORVEL_SHARED_SIGNIN", "0");
  const std::string start(settings::START_ADDRESS);
  auto app = test::build_shell_app(start);
  // A window of that label already exists, so the framework refuses the second one.
  auto taken =
      deskview::WindowBuilder(app.handle(), "main", deskview::WindowUrl::app_file("index.html"))
          .build();
  ASSERT_TRUE(taken.has_value());
  testing::internal::CaptureStderr();
  auto setup = deskview::headless::run_setup(app);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(setup.has_value());
  // The window's creation error comes out of run_setup with its code intact.
  EXPECT_EQ(setup.error().code(), deskview::ErrorCode::LabelInUse);
  // The one window left is the one built above.
  EXPECT_EQ(app.windows().size(), 1u);
}

}  // namespace
}  // namespace orvel::shell
