// The `app` group: answers from the application context, and listeners of application events.
#include "groups_fixture.hpp"

namespace deskview {
namespace {

using testing::GroupsTest;

AppContext app_context(bool with_product_name) {
  AppContext c = testing::context_allowing({});
  c.config.product_name = with_product_name ? std::optional<std::string>("Orvel-x") : std::nullopt;
  c.config.version = "1.2.3";
  c.config.identifier = "test.maker.desktop.x";
  c.package.name = "package-name";
  return c;
}

class AppGroupTest : public GroupsTest {
 protected:
  AppGroupTest() : GroupsTest(app_context(true)) {}
  std::size_t evals() { return headless::record(main)->evals.size(); }
};

TEST_F(AppGroupTest, AnswersFromTheContext) {
  const std::pair<const char*, Json> cases[] = {
      {"version", "1.2.3"},
      {"name", "Orvel-x"},
      {"identifier", "test.maker.desktop.x"},
      {"bundle_type", nullptr},
      {"deskview_version", std::string(framework_version)},
      {"supports_multiple_windows", true},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(value("app", command), expected) << command;
}

class UnnamedAppTest : public GroupsTest {
 protected:
  UnnamedAppTest() : GroupsTest(app_context(false)) {}
};

TEST_F(UnnamedAppTest, NameFallsBackToThePackage) {
  EXPECT_EQ(value("app", "name"), "package-name");
}

TEST_F(AppGroupTest, RegisteredListenersGetWhatTheApplicationEmits) {
  EXPECT_EQ(value("app", "register_listener", {{"event", "app-event"}, {"handler", 7u}}), 7u);
  const std::size_t before = evals();
  app.emit("app-event", 1);
  ASSERT_EQ(evals(), before + 1);
  const std::string script = headless::record(main)->evals.back();
  EXPECT_NE(script.find("\"ids\":[7]"), std::string::npos) << script;
  app.emit("other-event", 1);
  EXPECT_EQ(evals(), before + 1);

  EXPECT_EQ(value("app", "remove_listener", {{"event", "app-event"}, {"handler", 7u}}), nullptr);
  app.emit("app-event", 2);
  EXPECT_EQ(evals(), before + 1);
}

TEST_F(AppGroupTest, ListenerArgumentErrors) {
  EXPECT_EQ(error("app", "register_listener", {{"event", "e"}}),
            "invalid argument `handler` of command `plugin:app|register_listener`: the required "
            "key is missing");
  EXPECT_EQ(error("app", "remove_listener", {{"handler", 1u}}),
            "invalid argument `event` of command `plugin:app|remove_listener`: the required key "
            "is missing");
}

}  // namespace
}  // namespace deskview
