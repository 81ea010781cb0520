// The sign-in start at launch: every outcome with its log line and the vault afterwards.
#include "signin/start_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <orvel/signin/handoff.hpp>
#include <orvel/signin/signin_context.hpp>

#include "orvel/settings.hpp"
#include "signin_fixture.hpp"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using test::OLD_RECORD;

class StartSession : public test::SigninFixture {};

constexpr const char* REFRESH = "/api/auth/refresh";
constexpr const char* TICKET = "/api/sso/ticket";
// The extra query value, the escaped space and the fragment are there to show that the hand-off
// address carries them over unchanged.
const std::string START = std::string(settings::START_ADDRESS) + "&page=a%20b#/deck?x=1";

// Rotated means the same user with the new refresh token and a later update time.
enum class VaultAfter { NoRecord, Old, Rotated };

struct Scripted {
  const char* path;
  int status;
  std::string body;
};

TEST_F(StartSession, OutcomeTable) {
  // Left open on purpose: each case adds its refreshToken and the closing brace.
  const std::string tokens = R"({"token":"at-0001",)";
  struct Case {
    const char* name;
    bool record;
    std::vector<Scripted> answers;
    const char* code;  // nullptr: the hand-off
    VaultAfter after;
    std::vector<const char*> calls;
  };
  const std::string rotated_rt = "rt-rotated-0123456789";
  // A 401 or 403 from either call means refused and removes the record. Other bad answers, even a
  // 404, mean offline and keep it. What is kept depends on how far the start got: Old if the
  // refresh failed, Rotated if only the ticket did, because the new token is stored before the
  // ticket is requested. A refresh token that cannot be stored gives no-vault and no ticket call.
  // Length matters too: a ticket of 15 bytes is turned down, while the 19 bytes of
  // tk-0123456789abcdef pass.
  const Case cases[] = {
      {"no record", false, {}, "no-record", VaultAfter::NoRecord, {}},
      {"refresh 401", true, {{REFRESH, 401, ""}}, "refused", VaultAfter::NoRecord, {REFRESH}},
      {"refresh 403", true, {{REFRESH, 403, ""}}, "refused", VaultAfter::NoRecord, {REFRESH}},
      {"refresh 500", true, {{REFRESH, 500, ""}}, "offline", VaultAfter::Old, {REFRESH}},
      {"refresh 404", true, {{REFRESH, 404, ""}}, "offline", VaultAfter::Old, {REFRESH}},
      {"refresh not JSON", true, {{REFRESH, 200, "{"}}, "offline", VaultAfter::Old, {REFRESH}},
      {"no refreshToken",
       true,
       {{REFRESH, 200, R"({"token":"at"})"}},
       "offline",
       VaultAfter::Old,
       {REFRESH}},
      {"refreshToken not a string",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":12345678901234567890})"}},
       "offline",
       VaultAfter::Old,
       {REFRESH}},
      {"refreshToken of 15 characters",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":"rt-0123456789ab"})"}},
       "no-vault",
       VaultAfter::Old,
       {REFRESH}},
      // Passes the record's checks, but its record is too long for the vault.
      {"refreshToken too long to store",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":")" + std::string(2000, 'r') + "\"}"}},
       "no-vault",
       VaultAfter::Old,
       {REFRESH}},
      {"ticket 403",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":")" + rotated_rt + "\"}"}, {TICKET, 403, ""}},
       "refused",
       VaultAfter::NoRecord,
       {REFRESH, TICKET}},
      {"ticket of 15 bytes",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":")" + rotated_rt + "\"}"},
        {TICKET, 200, R"({"ticket":"tk-0123456789ab"})"}},
       "offline",
       VaultAfter::Rotated,
       {REFRESH, TICKET}},
      {"ticket 500",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":")" + rotated_rt + "\"}"}, {TICKET, 500, ""}},
       "offline",
       VaultAfter::Rotated,
       {REFRESH, TICKET}},
      {"hand-off",
       true,
       {{REFRESH, 200, tokens + R"("refreshToken":")" + rotated_rt + "\"}"},
        {TICKET, 200, R"({"ticket":"tk-0123456789abcdef"})"}},
       nullptr,
       VaultAfter::Rotated,
       {REFRESH, TICKET}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server().reset();
    // The vault keeps its content between cases, so a rotated record would otherwise leak into the
    // next one.
    ASSERT_TRUE(signin::vault_delete(signin::shared_vault_key()).has_value());
    if (c.record) store(OLD_RECORD);
    for (const auto& a : c.answers) answer(a.path, a.status, a.body);
    write_marker("1700000000123\n");
    // Set back to zero so that each case has to pick up the marker again, including the one
    // without a record.
    LAST_SEEN_SIGNED_OUT_AT = 0;

    std::optional<std::string> address;
    const std::string log = test::stderr_of([&] { address = start_shared_session(START); });

    if (c.code == nullptr) {
      EXPECT_EQ(log, "[orvel-signin] start: shared session \xE2\x86\x92 ticket hand-off\n");
      // Only the path, query and fragment of START go into the hand-off, without scheme and host.
      EXPECT_EQ(address, signin::session_handoff_url("tk-0123456789abcdef",
                                                     "/app/tarnel?standalone=1&sv=1.0.0.4&page="
                                                     "a%20b#/deck?x=1"));
    } else {
      EXPECT_EQ(log, std::string("[orvel-signin] start: own sign-in (") + c.code + ")\n");
      EXPECT_FALSE(address.has_value());
    }
    const auto requests = server().requests();
    // Must stop on a mismatch, as the loop below indexes the requests by the expected count.
    ASSERT_EQ(requests.size(), c.calls.size()) << requests.dump();
    for (std::size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(requests[i]["path"], c.calls[i]);
    if (!c.calls.empty()) {
      // The whole body is compared: the refresh sends the stored token and nothing else.
      EXPECT_EQ(requests[0]["body"], R"({"refreshToken":"old-refresh-token-0001"})");
    }
    if (c.calls.size() == 2) {
      // The access token as received.
      EXPECT_EQ(requests[1]["headers"]["authorization"], "Bearer at-0001");
    }

    const auto record = stored();
    switch (c.after) {
      case VaultAfter::NoRecord:
        EXPECT_FALSE(record.has_value());
        break;
      case VaultAfter::Old:
        EXPECT_EQ(record, OLD_RECORD);
        break;
      case VaultAfter::Rotated:
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->user_id, OLD_RECORD.user_id);
        EXPECT_EQ(record->refresh_token, rotated_rt);
        // The old record's time is 5, so a later value shows that the time was renewed along with
        // the token.
        EXPECT_GT(record->updated_at, OLD_RECORD.updated_at);
        break;
    }
    EXPECT_FALSE(fs::exists(lock_path())) << "the device lock was left behind";
    EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 1700000000123);
  }
}

TEST_F(StartSession, AnEmptyAccessTokenIsSentToo) {
  store(OLD_RECORD);
  answer(REFRESH, 200, R"({"token":"","refreshToken":"rt-rotated-0123456789"})");
  const std::string log = test::stderr_of([&] { EXPECT_FALSE(start_shared_session(START)); });
  // The stand-in refuses an empty bearer.
  EXPECT_EQ(log, "[orvel-signin] start: own sign-in (refused)\n");
  const auto requests = server().requests();
  // Two requests show that the start went on to the ticket call instead of stopping after the
  // refresh.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1]["path"], TICKET);
}

TEST_F(StartSession, LockHeldElsewhereIsBusyWithinTheTimeOutAndTouchesNothing) {
  store(OLD_RECORD);
  write_marker("42\n");
  hold_foreign_lock();
  const auto began = std::chrono::steady_clock::now();
  const std::string log = test::stderr_of([&] { EXPECT_FALSE(start_shared_session(START)); });
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(log, "[orvel-signin] start: own sign-in (busy)\n");
  // The lower bound shows that the start keeps trying for about three seconds before it gives up;
  // the upper one leaves room for a slow machine.
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  EXPECT_LT(took, std::chrono::milliseconds(4500));
  // Nothing may be sent without the lock, since a refresh replaces the token that the lock's
  // holder may be using.
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(stored(), OLD_RECORD);
  EXPECT_EQ(orvel::test::read_text(lock_path()), "999999\n") << "another process's lock";
  // Taken before the lock was tried.
  EXPECT_EQ(LAST_SEEN_SIGNED_OUT_AT.load(), 42);
}

// What the real keyring cannot be made to do on cue: fail a read or a write.
TEST_F(StartSession, VaultFailuresAreNoVault) {
  struct Case {
    const char* name;
    StartVault vault;
    std::vector<const char*> calls;
  };
  // Only the replaced function fails; the other members keep their defaults.
  StartVault unreadable;
  unreadable.read = [](const signin::VaultKey&)
      -> std::expected<std::optional<signin::SharedRecord>, signin::VaultError> {
    return std::unexpected(signin::VaultError{"the collection is locked"});
  };
  StartVault unwritable;
  unwritable.store = [](const signin::VaultKey&,
                        std::string_view) -> std::expected<void, signin::VaultError> {
    return std::unexpected(signin::VaultError{"write refused"});
  };
  // A failed read ends the start before any request. A failed store comes after the refresh, so
  // that one call is seen but no ticket call.
  const Case cases[] = {{"read fails", unreadable, {}}, {"store fails", unwritable, {REFRESH}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server().reset();
    store(OLD_RECORD);
    // The overload that accepts a vault also takes its context from the caller.
    auto context = signin::make_signin_context(state_dir());
    std::optional<std::string> address;
    const std::string log =
        test::stderr_of([&] { address = start_shared_session(context, START, c.vault); });
    EXPECT_EQ(log, "[orvel-signin] start: own sign-in (no-vault)\n");
    EXPECT_FALSE(address.has_value());
    const auto requests = server().requests();
    ASSERT_EQ(requests.size(), c.calls.size());
    EXPECT_EQ(stored(), OLD_RECORD);
    EXPECT_FALSE(fs::exists(lock_path()));
  }
}

// Needs neither keyring nor server, so it is a plain test that also runs outside the sandbox.
// These are the texts shown in brackets in the log line.
TEST(StartOutcomeCode, Texts) {
  const std::pair<StartOutcome, const char*> codes[] = {
      {StartOutcome::NoRecord, "no-record"}, {StartOutcome::Refused, "refused"},
      {StartOutcome::Offline, "offline"},    {StartOutcome::Busy, "busy"},
      {StartOutcome::NoVault, "no-vault"},
  };
  for (const auto& [outcome, code] : codes) EXPECT_EQ(start_outcome_code(outcome), code);
}

}  // namespace
}  // namespace orvel::shell
