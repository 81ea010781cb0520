// Events: listeners per web view, native emit to all or to one, unlisten, a new document.
#include <gtest/gtest.h>

#include <thread>

#include "deskview/texts.hpp"
#include "test_app.hpp"

namespace deskview {
namespace {

using testing::build_app;
using testing::open_window;

class EventsTest : public ::testing::Test {
 protected:
  App app = build_app(AppBuilder(),
                      testing::context_allowing({"plugin:event|listen", "plugin:event|unlisten",
                                                 "plugin:event|emit", "plugin:event|emit_to"}));
  std::string key = headless::invoke_key(app);

  std::shared_ptr<headless::ReplyProbe> listen(const Window& w, const char* event, int id) {
    return headless::page_call(w, key, "plugin:event|listen",
                               Json{{"event", event}, {"handler", id}});
  }
  std::vector<std::string> evals(const Window& w) { return headless::record(w).value().evals; }
};

TEST_F(EventsTest, EmitReachesOnlyTheListenersOfThatEvent) {
  const Window a = open_window(app, "main");
  const Window b = open_window(app, "tool-1");
  const Window quiet = open_window(app, "tool-2");
  EXPECT_EQ(listen(a, "progress", 1)->value(), 1);
  EXPECT_TRUE(listen(a, "progress", 2)->ok());
  EXPECT_TRUE(listen(b, "progress", 7)->ok());
  EXPECT_TRUE(listen(quiet, "other", 1)->ok());

  app.emit("progress", Json{{"percent", 13}});
  ASSERT_EQ(evals(a).size(), 1u);
  EXPECT_EQ(evals(a)[0],
            "window.__DESKVIEW__.event.__deliver({\"event\":\"progress\",\"ids\":[1,2],"
            "\"payload\":{\"percent\":13}});");
  EXPECT_EQ(evals(b).size(), 1u);
  EXPECT_TRUE(evals(quiet).empty());

  app.emit_to("tool-1", "progress", nullptr);
  EXPECT_EQ(evals(a).size(), 1u);
  EXPECT_EQ(evals(b).size(), 2u);
}

TEST_F(EventsTest, UnlistenAndNewDocumentStopDelivery) {
  const Window a = open_window(app, "main");
  ASSERT_TRUE(listen(a, "e", 1)->ok());
  ASSERT_TRUE(listen(a, "e", 2)->ok());
  EXPECT_TRUE(
      headless::page_call(a, key, "plugin:event|unlisten", Json{{"event", "e"}, {"eventId", 1}})
          ->ok());
  app.emit("e", 0);
  ASSERT_EQ(evals(a).size(), 1u);
  EXPECT_NE(evals(a)[0].find("\"ids\":[2]"), std::string::npos);

  // The next page did not listen, whatever the last one did.
  headless::page_navigated(a, "https://app.example.test/next");
  app.emit("e", 0);
  EXPECT_EQ(evals(a).size(), 1u);
}

TEST_F(EventsTest, PageEmitGoesToEveryListeningWebView) {
  const Window a = open_window(app, "main");
  const Window b = open_window(app, "tool-1");
  ASSERT_TRUE(listen(b, "ping", 4)->ok());
  EXPECT_TRUE(
      headless::page_call(a, key, "plugin:event|emit", Json{{"event", "ping"}, {"payload", "x"}})
          ->ok());
  EXPECT_TRUE(headless::page_call(a, key, "plugin:event|emit_to",
                                  Json{{"target", "main"}, {"event", "ping"}})
                  ->ok());
  ASSERT_EQ(evals(b).size(), 1u);
  EXPECT_NE(evals(b)[0].find("\"payload\":\"x\""), std::string::npos);
}

TEST_F(EventsTest, EmitFromAWorkerIsPostedToTheMainLoop) {
  const Window a = open_window(app, "main");
  ASSERT_TRUE(listen(a, "tick", 1)->ok());
  std::jthread([&] {
    app.emit("tick", 1);
    headless::notify(app);
  }).join();
  ASSERT_TRUE(headless::run_until(app, [&] { return evals(a).size() == 1; }));
}

TEST_F(EventsTest, ListenerArgumentsAreChecked) {
  const Window a = open_window(app, "main");
  auto bad =
      headless::page_call(a, key, "plugin:event|listen", Json{{"event", "e"}, {"handler", -1}});
  EXPECT_FALSE(bad->ok());
  EXPECT_NE(bad->value().get<std::string>().find("`handler`"), std::string::npos);
  auto missing = headless::page_call(a, key, "plugin:event|emit", Json::object());
  EXPECT_NE(missing->value().get<std::string>().find("`event`"), std::string::npos);
}

TEST_F(EventsTest, RefusedWindowCannotListen) {
  const Window game = open_window(app, "game");
  EXPECT_EQ(listen(game, "progress", 1)->value(),
            texts::command_not_allowed("plugin:event|listen"));
  app.emit("progress", 1);
  EXPECT_TRUE(evals(game).empty());
}

}  // namespace
}  // namespace deskview
