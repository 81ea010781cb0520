// The signed-out-elsewhere check step, its two triggers, and the blocking-task helper.
#include "signin/watch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "../shell/shell_fixture.hpp"
#include "orvel/settings.hpp"
#include "signin/blocking_task.hpp"
#include "signin_fixture.hpp"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;

namespace headless = deskview::headless;

constexpr const char* ELSEWHERE =
    "[orvel-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in "
    "wall\n";

class Watch : public test::SigninFixture {
 protected:
  void SetUp() override {
    SigninFixture::SetUp();
    if (IsSkipped()) return;
    main_ = set_up_shell(app_, start_);
  }

  headless::WindowRecord record_of() {
    auto r = headless::record(*main_);
    EXPECT_TRUE(r.has_value());
    return r ? *r : headless::WindowRecord{};
  }

  // The start address from the command line: the reload goes there, not to the built-in one.
  std::string start_ = std::string(settings::START_ADDRESS) + "&from=argv";
  std::optional<deskview::App> app_;
  std::optional<deskview::Window> main_;
};

TEST_F(Watch, ActsOnlyOnAMarkerGreaterThanTheLastSeen) {
  struct Case {
    const char* name;
    std::int64_t last_seen;
    std::optional<std::string> marker;  // none: no file
    bool acts;
    std::int64_t after;
  };
  const Case cases[] = {
      {"equal", 1000, "1000\n", false, 1000},
      {"one greater", 1000, "1001\n", true, 1001},
      {"backwards", 1000, "999\n", false, 1000},
      {"vanished", 1000, std::nullopt, false, 1000},
      {"not a number", 1000, "soon\n", false, 1000},
      {"negative is smaller (signed)", 5, "-1\n", false, 5},
      {"from a negative last seen", -5, "-4\n", true, -4},
      {"first marker", 0, "1\n", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(state_dir());
    if (c.marker) write_marker(*c.marker);
    LAST_SEEN_SIGNED_OUT_AT = c.last_seen;
    const int cleared = record_of().cleared_data;
    const auto navigations = record_of().navigations.size();
    bool answered = false;
    const std::string log =
        test::stderr_of([&] { answered = check_signed_out_elsewhere(*main_, start_); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(log, c.acts ? ELSEWHERE : "");
    EXPECT_EQ(record_of().cleared_data, cleared + (c.acts ? 1 : 0));
    EXPECT_EQ(record_of().navigations.size(), navigations + (c.acts ? 1 : 0));
    if (c.acts) {
      EXPECT_EQ(record_of().navigations.back(), start_);
    }
    EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), c.after);
    // The same marker again does nothing.
    EXPECT_EQ(test::stderr_of([&] { (void)check_signed_out_elsewhere(*main_, start_); }), "");
  }
}

TEST_F(Watch, AnAddressThatDoesNotParseClearsButDoesNotNavigate) {
  write_marker("10\n");
  const std::string log =
      test::stderr_of([&] { EXPECT_TRUE(check_signed_out_elsewhere(*main_, "not a url")); });
  EXPECT_EQ(log, ELSEWHERE);
  EXPECT_EQ(record_of().cleared_data, 1);
  EXPECT_TRUE(record_of().navigations.empty());
}

TEST_F(Watch, AClosedWindowEndsTheStep) {
  ASSERT_TRUE(main_->close().has_value());
  EXPECT_FALSE(check_signed_out_elsewhere(*main_, start_));
  write_marker("10\n");
  (void)test::stderr_of([&] { EXPECT_FALSE(check_signed_out_elsewhere(*main_, start_)); });
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 10) << "acted on once, whatever the reload did";
}

TEST_F(Watch, FocusGainedChecksAtOnceAndFocusLostDoesNothing) {
  start_signin_watch(*main_, start_);
  write_marker("20\n");
  std::string log = test::stderr_of([&] {
    headless::user_event(*main_, {deskview::WindowEvent::Kind::Focus, false});
  });
  EXPECT_EQ(log, "");
  EXPECT_EQ(record_of().cleared_data, 0);
  // On the main thread the step runs without waiting for the loop.
  log = test::stderr_of([&] {
    headless::user_event(*main_, {deskview::WindowEvent::Kind::Focus, true});
  });
  EXPECT_EQ(log, ELSEWHERE);
  EXPECT_EQ(record_of().cleared_data, 1);
  ASSERT_FALSE(record_of().navigations.empty());
  EXPECT_EQ(record_of().navigations.back(), start_);
}

TEST_F(Watch, TheWatcherFollowsAMarkerWithinOneInterval) {
  using Clock = std::chrono::steady_clock;
  start_signin_watch(*main_, start_);
  write_marker("30\n");
  const auto began = Clock::now();
  testing::internal::CaptureStderr();
  const bool acted = headless::run_until(*app_, [&] {
    auto r = headless::record(*main_);
    return r && r->cleared_data > 0 && !r->navigations.empty();
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(acted);
  EXPECT_LT(Clock::now() - began, SIGNIN_WATCH_INTERVAL + std::chrono::seconds(1));
  EXPECT_EQ(log, ELSEWHERE);
  ASSERT_FALSE(record_of().navigations.empty());
  EXPECT_EQ(record_of().navigations.back(), start_);
}

TEST_F(Watch, SetUpWithTheSwitchOffStartsNeitherTrigger) {
  // The fixture set up with shared sign-in off; on now, it changes nothing.
  write_marker("40\n");
  headless::user_event(*main_, {deskview::WindowEvent::Kind::Focus, true});
  // A watcher would have asked the loop to clear the web view by now.
  std::this_thread::sleep_for(SIGNIN_WATCH_INTERVAL + std::chrono::milliseconds(500));
  headless::run_pending(*app_);
  EXPECT_EQ(record_of().cleared_data, 0);
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 0);
}

TEST(BlockingTask, ALostTaskGivesNothing) {
  orvel::test::ScopedEnv env("ORVEL_SHARED_SIGNIN", "0");
  const std::string start(settings::START_ADDRESS);
  auto app = test::build_shell_app(start);
  std::optional<std::optional<int>> done, failed;
  asio::co_spawn(
      app.worker_pool(),
      [&]() -> asio::awaitable<void> {
        done = co_await await_blocking(app.handle(), [] { return 7; });
        failed = co_await await_blocking(app.handle(), []() -> int {
          throw std::runtime_error("the task did not end normally");
        });
      },
      asio::detached);
  EXPECT_TRUE(test::run_until_answered(app, [&] { return failed.has_value(); }));
  EXPECT_EQ(done, std::optional<int>(7));
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->has_value());
}

}  // namespace
}  // namespace orvel::shell
