// Events whose payload promises an order of its keys.
#include <gtest/gtest.h>

#include "test_app.hpp"

namespace deskview {
namespace {

TEST(EventsInOrder, PayloadKeysReachThePageInInsertionOrder) {
  App app = testing::build_app(AppBuilder(), testing::context_allowing({"plugin:event|listen"}));
  const Window w = testing::open_window(app, "main");
  ASSERT_TRUE(headless::page_call(w, headless::invoke_key(app), "plugin:event|listen",
                                  Json{{"event", "progress"}, {"handler", 3}})
                  ->ok());
  OrderedJson payload;
  payload["zeta"] = 1;
  payload["alpha"] = "<b>";
  app.emit_ordered("progress", payload);
  app.emit("progress", Json{{"zeta", 1}, {"alpha", 2}});
  const auto evals = headless::record(w).value().evals;
  ASSERT_EQ(evals.size(), 2u);
  EXPECT_EQ(evals[0],
            "window.__DESKVIEW__.event.__deliver({\"event\":\"progress\",\"ids\":[3],"
            "\"payload\":{\"zeta\":1,\"alpha\":\"\\u003cb>\"}});");
  EXPECT_NE(evals[1].find("{\"alpha\":2,\"zeta\":1}"), std::string::npos);
}

}  // namespace
}  // namespace deskview
