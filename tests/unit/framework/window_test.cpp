// Window handles across threads, window building, events and the application's end.
#include <gtest/gtest.h>

#include <thread>

#include "test_app.hpp"

namespace deskview {
namespace {

using testing::build_app;
using testing::open_window;

// Exercises window handles and the application's end against a headless backend, where nothing
// moves unless the test drives it. Each test gets a fresh App with no commands granted and plays
// the main thread itself, running queued work through run_until or run_pending. Worker threads use
// the same handles, and their calls are answered while the test thread runs the loop. What reached
// the backend is then read from headless::record, and the end of the loop from loop_exit_code,
// which is empty while the application goes on.
class WindowTest : public ::testing::Test {
 protected:
  App app = build_app(AppBuilder(), testing::context_allowing({}));
};

TEST_F(WindowTest, HandleFromAnotherThreadIsPostedAndAnswered) {
  const Window w = open_window(app, "main");
  std::atomic<bool> done = false;
  std::expected<bool, Error> visible = false;
  std::jthread other([&] {
    EXPECT_TRUE(w.hide());
    EXPECT_TRUE(w.set_size({1000.5, 700}));
    visible = w.is_visible();
    // Set after `visible` is written: the atomic store and load make that result visible to the
    // test thread once run_until sees true.
    done = true;
    headless::notify(app);
  });
  ASSERT_TRUE(headless::run_until(app, [&] { return done.load(); }));
  ASSERT_TRUE(visible);
  EXPECT_FALSE(*visible);
  auto rec = headless::record(w).value();
  EXPECT_EQ(rec.hidden, 1);
  EXPECT_EQ(rec.inner_size, (LogicalSize{1000.5, 700}));
}

TEST_F(WindowTest, ClosedWindowAnswersWithAnErrorOnAnyThread) {
  const Window w = open_window(app, "main");
  // A second window keeps the application alive; without it, closing "main" would end the loop and
  // the exit code below would be set.
  const Window keep = open_window(app, "other");
  ASSERT_TRUE(w.close());
  EXPECT_EQ(w.show().error().code(), ErrorCode::WindowClosed);
  EXPECT_EQ(w.url().error().text(), "window main is closed");
  std::expected<void, Error> from_thread;
  // The test thread is blocked in join here and cannot serve the loop, so a call that waited for
  // the loop would never return.
  std::jthread([&] { from_thread = w.set_focus(); }).join();  // fails without a trip to the loop
  EXPECT_EQ(from_thread.error().code(), ErrorCode::WindowClosed);
  EXPECT_EQ(w.with_webview([](PlatformWebView&) {}).error().code(), ErrorCode::WindowClosed);
  EXPECT_FALSE(app.window("main"));
  EXPECT_TRUE(app.window("other"));
  EXPECT_FALSE(headless::loop_exit_code(app));
  (void)keep;
}

TEST_F(WindowTest, LastWindowClosedEndsTheLoopWithZero) {
  const Window a = open_window(app, "a");
  const Window b = open_window(app, "b");
  std::vector<WindowEvent::Kind> seen;
  a.on_window_event([&](const WindowEvent& e) { seen.push_back(e.kind); });
  // No handler refuses the request, so the window goes on to be destroyed within this call, and
  // both kinds are seen without running the loop.
  headless::user_event(a, {WindowEvent::Kind::CloseRequested});
  EXPECT_EQ(seen, (std::vector{WindowEvent::Kind::CloseRequested, WindowEvent::Kind::Destroyed}));
  // Window b is still open, so closing a alone sets no exit code.
  EXPECT_FALSE(headless::loop_exit_code(app));
  ASSERT_TRUE(b.close());
  EXPECT_EQ(headless::loop_exit_code(app), 0);
}

TEST_F(WindowTest, ExitRequestFromAnotherThreadCarriesItsCode) {
  (void)open_window(app, "main");
  std::jthread([&] { app.exit(3); }).join();
  // The exit asked for by the worker takes effect on the loop, so the loop has to run before the
  // code can be read.
  ASSERT_TRUE(headless::run_until(app, [&] { return headless::loop_exit_code(app).has_value(); }));
  EXPECT_EQ(headless::loop_exit_code(app), 3);
}

TEST_F(WindowTest, ExitRequestIsNotOvertakenByTheLastWindowClosing) {
  const Window w = open_window(app, "main");
  std::jthread([&] { app.exit(5); }).join();  // its quit is still queued
  // Closing the last window would by itself end the loop with 0; the earlier request for 5 has to
  // win even though its quit has not been handled yet.
  ASSERT_TRUE(w.close());
  EXPECT_EQ(headless::loop_exit_code(app), 5);
  // Handling the late quit must leave the code as it is.
  headless::run_pending(app);
  EXPECT_EQ(headless::loop_exit_code(app), 5);
}

TEST_F(WindowTest, BuildsWithItsSettingsAndThePageApiFirst) {
  auto w = WindowBuilder(app, "main",
                         WindowUrl::external(*orvel::platform::parse_url(testing::app_page)))
               .title("Title")
               .inner_size(1280, 800)
               .min_inner_size(480, 360)
               .maximized(true)
               .drag_drop(false)
               .initialization_script("window.a=1;", true)
               .build();
  ASSERT_TRUE(w);
  auto rec = headless::record(*w).value();
  EXPECT_EQ(rec.url, testing::app_page);
  EXPECT_EQ(rec.title, "Title");
  EXPECT_TRUE(rec.maximized);
  EXPECT_TRUE(rec.visible);
  EXPECT_FALSE(rec.settings.drag_drop);
  EXPECT_EQ(rec.settings.min_inner_size, (LogicalSize{480, 360}));
  // The page API is recorded apart from the caller's scripts. Its text must hold this
  // application's invoke key, while the script given to the builder stays the sole entry in
  // init_scripts.
  ASSERT_EQ(rec.page_scripts.size(), 1u);
  EXPECT_NE(rec.page_scripts[0].find(headless::invoke_key(app)), std::string::npos);
  ASSERT_EQ(rec.settings.init_scripts.size(), 1u);
  EXPECT_TRUE(rec.settings.init_scripts[0].top_frame_only);

  // The first "main" is still open, so the label alone causes the refusal, although the address
  // differs.
  auto again = WindowBuilder(app, "main", WindowUrl::app_file("index.html")).build();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code(), ErrorCode::LabelInUse);
}

TEST_F(WindowTest, BuildFromAWorkerThreadWaitsForTheMainLoop) {
  std::optional<std::expected<Window, Error>> built;
  std::jthread worker([&] {
    built = WindowBuilder(app, "late", WindowUrl::app_file("index.html")).build();
    headless::notify(app);
  });
  ASSERT_TRUE(headless::run_until(app, [&] { return built.has_value(); }));
  // The outer optional only said that build() had returned; the inner expected says whether it
  // succeeded.
  ASSERT_TRUE(*built);
  EXPECT_EQ(app.windows().size(), 1u);
}

TEST_F(WindowTest, WebViewRoutineIsQueuedAndSeesLoadFailures) {
  const Window w = open_window(app, "main");
  int runs = 0;
  ASSERT_TRUE(w.with_webview([&](PlatformWebView& view) {
    ++runs;
    view.on_load_failed([](PlatformWebView& v, const LoadFailure& f) {
      // Replaces the page for real failures only. Of the two loads failed below, /x is cancelled
      // and skipped, so /y leaves the one alternate page, recorded with the address that failed.
      if (!f.cancelled) v.load_alternate_html("<p>offline</p>", f.uri);
    });
  }));
  EXPECT_EQ(runs, 0);  // queued even on the main thread
  headless::run_pending(app);
  EXPECT_EQ(runs, 1);
  headless::load_failed(w, {.uri = "https://app.example.test/x", .cancelled = true});
  headless::load_failed(w, {.uri = "https://app.example.test/y", .code = 2});
  auto rec = headless::record(w).value();
  ASSERT_EQ(rec.alternate_pages.size(), 1u);
  EXPECT_EQ(rec.alternate_pages[0].second, "https://app.example.test/y");
}

TEST_F(WindowTest, SetupRunsOnceWithTheApplication) {
  int runs = 0;
  AppBuilder builder;
  builder.setup([&](App& a) -> std::expected<void, Error> {
    ++runs;
    EXPECT_TRUE(a.windows().empty());
    return std::unexpected(Error(ErrorCode::Engine, "boom"));
  });
  App with_setup = build_app(std::move(builder), testing::context_allowing({}));
  // The first run uses up the set-up even though it fails: its error is passed on, and the second
  // call succeeds without running the routine again, leaving `runs` at 1.
  EXPECT_EQ(headless::run_setup(with_setup).error().text(), "boom");
  EXPECT_TRUE(headless::run_setup(with_setup));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace deskview
