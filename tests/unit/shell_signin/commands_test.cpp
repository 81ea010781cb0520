// The page's sign-in commands through the whole bridge, from the pages a user could have open.
#include "signin/commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../shell/shell_fixture.hpp"
#include "dispatcher.hpp"
#include "orvel/settings.hpp"
#include "signin_fixture.hpp"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;

namespace headless = deskview::headless;
using deskview::Json;
using test::OLD_RECORD;

class SigninCommands : public test::SigninFixture {
 protected:
  void SetUp() override {
    SigninFixture::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the shell
    // would be built for a test that is not going to run.
    if (IsSkipped()) return;
    main_ = set_up_shell(app_, start_);
    headless::page_navigated(*main_, start_);
  }

  deskview::Window open(const std::string& label, const std::string& url) {
    auto window = deskview::WindowBuilder(app_->handle(), label,
                                          deskview::WindowUrl::external(*platform::parse_url(url)))
                      .build();
    EXPECT_TRUE(window.has_value());
    return *window;
  }

  // Returns only after the loop has run, so callers can check the reply and its side effects at
  // once. An omitted payload is sent as an empty object.
  std::shared_ptr<headless::ReplyProbe> call(const deskview::Window& window,
                                             const std::string& command,
                                             Json payload = Json::object()) {
    auto reply =
        headless::page_call(window, headless::invoke_key(*app_), command, std::move(payload));
    EXPECT_TRUE(test::run_until_answered(*app_, [&] { return reply->answered(); })) << command;
    return reply;
  }

  // Gives a copy of the counters as they stand now, so take it after the call whose effect is
  // being checked.
  headless::WindowRecord record_of(const deskview::Window& window) {
    auto r = headless::record(window);
    EXPECT_TRUE(r.has_value());
    return r ? *r : headless::WindowRecord{};
  }

  std::string start_{settings::START_ADDRESS};
  std::string host_{settings::APP_HOST};
  std::optional<deskview::App> app_;
  // Declared after app_, so the window handle is destroyed before the application.
  std::optional<deskview::Window> main_;
};

// Resolved with `value`, or rejected with `text`.
void expect_reply(const headless::ReplyProbe& reply, const Json& expected, bool ok) {
  EXPECT_EQ(reply.ok(), ok) << reply.value().dump();
  EXPECT_EQ(reply.value(), expected);
}

TEST_F(SigninCommands, RunKindsInTheTable) {
  const std::pair<const char*, CommandKind> kinds[] = {
      {"orvel_signin_state", CommandKind::Sync},        {"orvel_signin_mint", CommandKind::Async},
      {"orvel_signin_share", CommandKind::Async},       {"orvel_signin_forget", CommandKind::Async},
      {"orvel_signin_forget_here", CommandKind::Async},
  };
  // Besides the kind, this ties the task pointer to it: the async commands must have one, and
  // orvel_signin_state, the sync one, must not.
  for (const auto& [name, kind] : kinds) {
    const Command* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->kind, kind) << name;
    // The async four await their record work as a coroutine.
    EXPECT_EQ(command->task != nullptr, kind == CommandKind::Async) << name;
  }
}

TEST_F(SigninCommands, PagesThatAreNotTheOwnPageGetNoAndChangeNothing) {
  // This page is on the app's own host and is still refused, so the host alone does not make a
  // page the own page.
  auto battle = open("orvel-battle-1", "https://" + host_ + "/app/tarnel");
  auto sibling = open("private-1", "https://" + std::string(settings::SIBLING_PRODUCT_HOST) + "/");
  // The main window loses its standing as soon as its page is elsewhere, so the window alone is
  // not enough either.
  headless::page_navigated(*main_, "https://other." + std::string(settings::PLATFORM_DOMAIN) + "/");
  const std::pair<const char*, Json> calls[] = {
      {"orvel_signin_state", Json::object()},
      {"orvel_signin_mint", {{"access", "at-1"}}},
      {"orvel_signin_share", {{"ticket", "tk-0123456789abcdef"}}},
      {"orvel_signin_forget_here", Json::object()},
  };
  // With a record in place, a command that got past the page check would have something to reveal,
  // send or delete.
  store(OLD_RECORD);
  for (const auto& window : {*main_, battle, sibling}) {
    for (const auto& [command, payload] : calls) {
      SCOPED_TRACE(window.label() + " " + command);
      expect_reply(*call(window, command, payload), "no", false);
    }
  }
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(stored(), OLD_RECORD);
  // SetUp only names this directory and the operations create it on demand, so its absence shows
  // that none of the twelve refused calls got as far as the lock.
  EXPECT_FALSE(fs::exists(state_dir())) << "neither lock nor marker";
  EXPECT_EQ(record_of(*main_).cleared_data, 0);

  // orvel_signin_forget does not look at the page: it signs out.
  std::string log;
  log = test::stderr_of([&] { expect_reply(*call(sibling, "orvel_signin_forget"), true, true); });
  EXPECT_EQ(log, "[orvel-signin] forget: record removed\n");
  EXPECT_FALSE(stored().has_value());
  EXPECT_GT(signin::read_signed_out_at(state_dir()), 0);
  // Unlike orvel_signin_forget_here, this command writes the marker without noting it as seen.
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 0) << "left for the watcher";
}

TEST_F(SigninCommands, SwitchOffAnswersFalseWithoutTouchingTheRecord) {
  store(OLD_RECORD);
  // Blanks and a newline around the 0 are ignored. The variable is read again on each call, so the
  // running shell follows the change.
  for (const char* off : {"0", " 0 ", "0\n"}) {
    SCOPED_TRACE(::testing::PrintToString(off));
    env_.set("ORVEL_SHARED_SIGNIN", off);
    // The reply is false although a record is stored: the switch is looked at before the vault.
    expect_reply(*call(*main_, "orvel_signin_state"), {{"signed_in", false}}, true);
    expect_reply(*call(*main_, "orvel_signin_mint", {{"access", "at-1"}}), false, true);
    expect_reply(*call(*main_, "orvel_signin_share", {{"ticket", "tk-1"}}), false, true);
    expect_reply(*call(*main_, "orvel_signin_forget"), false, true);
  }
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(stored(), OLD_RECORD);
  EXPECT_FALSE(fs::exists(state_dir())) << "no device.lock, no marker";
  // An argument error still comes first.
  EXPECT_FALSE(call(*main_, "orvel_signin_mint")->ok());
  // Only a lone 0 turns sharing off; "00" and "false" leave it on, and the stored record is
  // reported again.
  for (const char* on : {"00", "", "false"}) {
    env_.set("ORVEL_SHARED_SIGNIN", on);
    expect_reply(*call(*main_, "orvel_signin_state"), {{"signed_in", true}}, true);
  }
}

TEST_F(SigninCommands, ForgetHereWithTheSwitchOffStillClearsAndReloads) {
  env_.set("ORVEL_SHARED_SIGNIN", "0");
  store(OLD_RECORD);
  // With no sign-out of its own to mark, the command takes over the marker already there, so the
  // last seen value must end at 77.
  write_marker("77\n");
  const std::string log = test::stderr_of(
      [&] { expect_reply(*call(*main_, "orvel_signin_forget_here"), false, true); });
  EXPECT_EQ(log, "[orvel-signin] forget: this app clears its cookies now\n");
  const auto main = record_of(*main_);
  EXPECT_EQ(main.cleared_data, 1);
  // Must stop the test here, because back() on an empty list is undefined.
  ASSERT_FALSE(main.navigations.empty());
  EXPECT_EQ(main.navigations.back(), start_);
  EXPECT_EQ(stored(), OLD_RECORD);
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 77);
}

TEST_F(SigninCommands, SuccessAndFailureReplies) {
  // State, with and without a record.
  expect_reply(*call(*main_, "orvel_signin_state"), {{"signed_in", false}}, true);
  EXPECT_EQ(call(*main_, "orvel_signin_state")->envelope(), R"({"ok":{"signed_in":false}})");

  // Mint and share store the session.
  expect_reply(*call(*main_, "orvel_signin_mint", {{"access", " at-1 "}}), true, true);
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(stored()->user_id, "user-1");
  expect_reply(*call(*main_, "orvel_signin_state"), {{"signed_in", true}}, true);
  // Removes the record mint has just stored, so the one found after the share can only come from
  // the share.
  ASSERT_TRUE(signin::vault_delete(signin::shared_vault_key()).has_value());
  expect_reply(*call(*main_, "orvel_signin_share", {{"ticket", "tk-0123456789abcdef"}}), true,
               true);
  EXPECT_TRUE(stored().has_value());

  // The library's failure codes become the rejection texts.
  struct Failure {
    const char* command;
    Json payload;
    const char* path;
    int status;
    const char* text;
  };
  // The first two rows script no answer: their input is blank after trimming and fails on its own.
  // In the others the status decides, 401 giving refused and 502 unavailable, while a 200 with an
  // empty object gives bad-reply.
  const Failure failures[] = {
      {"orvel_signin_mint", {{"access", " \t\xE3\x80\x80"}}, nullptr, 0, "bad-token"},
      {"orvel_signin_share", {{"ticket", "  "}}, nullptr, 0, "bad-ticket"},
      {"orvel_signin_mint", {{"access", "at"}}, "/api/sso/ticket", 401, "refused"},
      {"orvel_signin_mint", {{"access", "at"}}, "/api/sso/ticket", 502, "unavailable"},
      {"orvel_signin_share", {{"ticket", "tk"}}, "/api/sso/client-session", 200, "bad-reply"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.text);
    // Drops the previous row's script, so that it cannot answer this one.
    server().reset();
    if (f.path) answer(f.path, f.status, "{}");
    std::shared_ptr<headless::ReplyProbe> reply;
    const std::string log = test::stderr_of([&] { reply = call(*main_, f.command, f.payload); });
    expect_reply(*reply, f.text, false);
    EXPECT_NE(log.find(std::string(": ") + f.text + "\n"), std::string::npos) << log;
  }
  EXPECT_TRUE(stored().has_value()) << "a failed mint or share leaves the record";

  // The two forget commands: a record existed, then none.
  write_marker("5\n");
  expect_reply(*call(*main_, "orvel_signin_forget_here"), true, true);
  const std::int64_t marker = signin::read_signed_out_at(state_dir());
  EXPECT_GT(marker, 5);
  // The command notes its own marker as seen.
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), marker);
  expect_reply(*call(*main_, "orvel_signin_forget_here"), false, true);
  expect_reply(*call(*main_, "orvel_signin_forget"), false, true);
  // Both orvel_signin_forget_here calls cleared the window, even the one that found no record;
  // orvel_signin_forget added nothing.
  EXPECT_EQ(record_of(*main_).cleared_data, 2);
}

TEST_F(SigninCommands, ForgetHereAfterAFailedSignOutOnlyRejects) {
  store(OLD_RECORD);
  write_marker("9\n");
  // The value 3 differs from the marker's 9 and from the reset value 0, so either kind of write
  // would show.
  LAST_SEEN_SIGNED_OUT_AT = 3;
  hold_foreign_lock();
  const std::string log = test::stderr_of(
      [&] { expect_reply(*call(*main_, "orvel_signin_forget_here"), "busy", false); });
  EXPECT_EQ(log, "[orvel-signin] forget: busy\n");
  const auto main = record_of(*main_);
  EXPECT_EQ(main.cleared_data, 0);
  // Also shows that the page_navigated call in SetUp is not counted as a navigation.
  EXPECT_TRUE(main.navigations.empty());
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 3);
  EXPECT_EQ(stored(), OLD_RECORD);
}

// A page flooding the commands gets every answer while the shell goes on answering others, and
// the vault never holds a broken record.
TEST_F(SigninCommands, FloodOfStateAndForgetCalls) {
  using Clock = std::chrono::steady_clock;
  store(OLD_RECORD);
  const auto key = headless::invoke_key(*app_);
  std::vector<std::shared_ptr<headless::ReplyProbe>> replies;
  Clock::duration slowest{};
  // The loop is not run between these calls, so the work piles up. It makes 1000 forget and 1000
  // state calls plus a mint in every hundredth round, 2010 replies in all.
  for (int i = 0; i < 1000; ++i) {
    replies.push_back(headless::page_call(*main_, key, "orvel_signin_forget"));
    replies.push_back(headless::page_call(*main_, key, "orvel_signin_state"));
    if (i % 100 == 0) {
      replies.push_back(
          headless::page_call(*main_, key, "orvel_signin_mint", Json{{"access", "at-1"}}));
      const auto began = Clock::now();
      auto other = headless::page_call(*main_, key, "tts_available");
      // Checked without running the loop: this command must be answered inside page_call itself,
      // however much sign-in work is waiting.
      EXPECT_TRUE(other->answered());
      slowest = std::max(slowest, Clock::now() - began);
    }
  }
  testing::internal::CaptureStderr();
  const bool all = test::run_until_answered(*app_, [&] {
    for (const auto& r : replies)
      if (!r->answered()) return false;
    return true;
  });
  (void)testing::internal::GetCapturedStderr();
  EXPECT_TRUE(all);
  EXPECT_LT(slowest, std::chrono::milliseconds(100));
  for (const auto& r : replies) {
    if (!r->answered()) continue;
    const Json v = r->value();
    // Forget and mint resolve with a boolean and state with an object. The one rejection accepted
    // is busy, from a call that did not get the lock in time.
    const bool known = v.is_boolean() || v.is_object() || v == "busy";
    EXPECT_TRUE(known) << v.dump();
  }
  // Whatever the order was, the entry holds a whole record or nothing.
  auto entry = platform::VaultEntry::open(std::string(settings::SIGNIN_VAULT_SERVICE), "shared");
  ASSERT_TRUE(entry.has_value());
  const auto secret = entry->get_secret();
  if (secret) {
    EXPECT_TRUE(signin::shared_record_from_json(*secret).has_value()) << *secret;
  } else {
    // A missing entry is a valid end, since a forget may come last; another vault error is not.
    EXPECT_EQ(secret.error().kind, platform::VaultErrorKind::NoEntry);
  }
  EXPECT_FALSE(fs::exists(lock_path()));
}

}  // namespace
}  // namespace orvel::shell
