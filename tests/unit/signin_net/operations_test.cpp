// Mint, adopt and sign-out against the platform stand-in and the sandbox's keyring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/operations.hpp>
#include <orvel/signin/shared_record.hpp>
#include <orvel/signin/time.hpp>
#include <orvel/signin/vault.hpp>

#include "../common/test_env.hpp"
#include "standin_server.hpp"

namespace orvel::signin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orvel::test::read_text;
using test::StandinServer;

const SharedRecord OLD{1, "old-user", "old-refresh-token-0001", 5};

class Operations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<StandinServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    server().reset();
    root_ = std::make_unique<orvel::test::ScratchDir>("signin-ops");
    ASSERT_TRUE(vault_delete(shared_vault_key()).has_value());
  }

  void TearDown() override {
    if (!foreign_lock_) {
      EXPECT_FALSE(fs::exists(lock_path())) << "the device lock was left behind";
    }
    root_.reset();
  }

  static StandinServer& server() { return *server_; }
  // Not created yet: the operations create it when they need it.
  fs::path state_dir() const { return root_->path() / "state"; }
  fs::path lock_path() const { return state_dir() / "device.lock"; }

  SigninContext context(std::optional<std::string> base = std::nullopt) const {
    auto c = make_signin_context(state_dir());
    c.base_url = base ? *base : server().base_url();
    return c;
  }

  static void store(const SharedRecord& record) {
    ASSERT_TRUE(vault_store(shared_vault_key(), shared_record_json(record)).has_value());
  }
  static std::optional<SharedRecord> stored() {
    const auto record = read_shared_record(shared_vault_key());
    EXPECT_TRUE(record.has_value()) << "vault error: " << record.error().message;
    return record ? *record : std::nullopt;
  }

  // A lock file of another process, as fresh as it gets.
  void hold_foreign_lock() {
    fs::create_directories(state_dir());
    std::ofstream(lock_path()) << "999999\n";
    foreign_lock_ = true;
  }

  void answer(const char* path, int status, const std::string& body, json extra = {}) {
    json script = {{"method", "POST"}, {"path", path}, {"status", status}, {"body", body}};
    if (extra.is_object()) script.update(extra);
    server().script(script);
  }

  std::unique_ptr<orvel::test::ScratchDir> root_;
  bool foreign_lock_ = false;

 private:
  static inline std::unique_ptr<StandinServer> server_;
};

// The log lines an operation writes.
template <class Run>
std::string stderr_of(Run run) {
  ::testing::internal::CaptureStderr();
  run();
  return ::testing::internal::GetCapturedStderr();
}

TEST_F(Operations, FailureCodes) {
  const std::pair<SigninFailure, const char*> codes[] = {
      {SigninFailure::Busy, "busy"},
      {SigninFailure::Refused, "refused"},
      {SigninFailure::NoVault, "no-vault"},
      {SigninFailure::BadToken, "bad-token"},
      {SigninFailure::BadTicket, "bad-ticket"},
      {SigninFailure::Unavailable, "unavailable"},
      {SigninFailure::BadReply, "bad-reply"},
  };
  for (const auto& [failure, code] : codes) EXPECT_EQ(signin_failure_code(failure), code);
}

TEST_F(Operations, MintSendsTheTokenAsReceivedAndStoresTheSession) {
  store(OLD);
  const auto log =
      stderr_of([&] { EXPECT_TRUE(mint_shared_record(context(), " access\t").has_value()); });
  EXPECT_EQ(log, "[orvel-signin] mint: shared record written\n");

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["path"], "/api/sso/ticket");
  EXPECT_EQ(requests[0]["headers"]["authorization"], "Bearer  access\t");
  EXPECT_EQ(requests[1]["path"], "/api/sso/client-session");
  const auto ticket = json::parse(requests[1]["body"].get<std::string>())["ticket"];

  const auto record = stored();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->user_id, "user-1");
  EXPECT_TRUE(record->refresh_token.starts_with("rt-")) << record->refresh_token;
  EXPECT_NEAR(static_cast<double>(record->updated_at), static_cast<double>(now_ms()), 60'000);
  EXPECT_TRUE(ticket.get<std::string>().starts_with("tk-"));
}

TEST_F(Operations, AdoptExchangesTheTicketAsReceived) {
  const auto log = stderr_of(
      [&] { EXPECT_TRUE(adopt_shared_record(context(), " tk-0123456789abcdef ").has_value()); });
  EXPECT_EQ(log, "[orvel-signin] adopt: shared record written\n");
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["body"], R"({"ticket":" tk-0123456789abcdef "})");
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(stored()->user_id, "user-1");
}

TEST_F(Operations, BlankTextFailsBeforeTheLockAndTheNetwork) {
  for (const std::string blank : {"", " ", "\t\r\n\v\f", "\xE3\x80\x80", "\xC2\xA0\xE2\x80\xA8"}) {
    SCOPED_TRACE(::testing::PrintToString(blank));
    const auto log = stderr_of([&] {
      EXPECT_EQ(mint_shared_record(context(), blank).error(), SigninFailure::BadToken);
      EXPECT_EQ(adopt_shared_record(context(), blank).error(), SigninFailure::BadTicket);
    });
    EXPECT_EQ(log, "[orvel-signin] mint: bad-token\n[orvel-signin] adopt: bad-ticket\n");
    EXPECT_FALSE(fs::exists(state_dir())) << "the lock was touched";
  }
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(Operations, FailedMintOrAdoptLeavesTheStoredRecordAsItWas) {
  const std::string session = R"({"user":{"id":"u-2"},"token":"at",)";
  struct Case {
    const char* name;
    const char* path;
    int status;
    std::string body;
    SigninFailure expected;
    bool adopt_too;  // the case concerns the exchange, which adopt makes as well
  };
  const Case cases[] = {
      {"ticket refused", "/api/sso/ticket", 401, R"({"ticket":"0123456789abcdef"})",
       SigninFailure::Refused, false},
      {"ticket call fails", "/api/sso/ticket", 502, "", SigninFailure::Unavailable, false},
      {"ticket too short", "/api/sso/ticket", 200, R"({"ticket":"0123456789abcde"})",
       SigninFailure::BadReply, false},
      {"exchange refused", "/api/sso/client-session", 403, "", SigninFailure::Refused, true},
      {"exchange fails", "/api/sso/client-session", 500, "", SigninFailure::Unavailable, true},
      {"no user id", "/api/sso/client-session", 200,
       R"({"user":{"id":""},"token":"at","refreshToken":"rt-0123456789abcdef"})",
       SigninFailure::BadReply, true},
      {"refresh token of 15 bytes", "/api/sso/client-session", 200,
       session + R"("refreshToken":"rt-0123456789a"})", SigninFailure::NoVault, true},
      {"user id the record refuses", "/api/sso/client-session", 200,
       R"({"user":{"id":"u.2"},"token":"at","refreshToken":"rt-0123456789abcdef"})",
       SigninFailure::NoVault, true},
      // Passes the record's checks but is too long for the vault.
      {"refresh token of 4096 bytes", "/api/sso/client-session", 200,
       session + R"("refreshToken":")" + std::string(4096, 'r') + "\"}", SigninFailure::NoVault,
       true},
  };
  store(OLD);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().reset();
    answer(c.path, c.status, c.body, {{"times", 2}});
    const auto log = stderr_of([&] {
      EXPECT_EQ(mint_shared_record(context(), "at").error(), c.expected);
      if (c.adopt_too) {
        EXPECT_EQ(adopt_shared_record(context(), "tk").error(), c.expected);
      }
    });
    const std::string code(signin_failure_code(c.expected));
    EXPECT_EQ(log, "[orvel-signin] mint: " + code + "\n" +
                       (c.adopt_too ? "[orvel-signin] adopt: " + code + "\n" : ""));
    EXPECT_EQ(stored(), OLD);
  }
}

TEST_F(Operations, AccessTokenWithALineFeedIsUnavailableWithoutARequest) {
  EXPECT_EQ(mint_shared_record(context(), "at\n").error(), SigninFailure::Unavailable);
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(Operations, LockIsHeldAcrossTheCalls) {
  // The stalled body keeps the call open until the lock file has been seen.
  answer("/api/sso/ticket", 200, R"({"ticket":"0123456789abcdef"})", {{"stall_after_head_s", 2}});
  auto mint = std::async(std::launch::async, [&] { return mint_shared_record(context(), "at"); });
  ASSERT_EQ(server().wait_for_requests(1).size(), 1u);
  EXPECT_TRUE(fs::exists(lock_path()));
  EXPECT_TRUE(mint.get().has_value());

  // Logout reads no body: a redirect's stall holds back the head it waits for instead.
  store(OLD);
  answer("/api/auth/logout", 303, "", {{"redirect", "/signed-out"}, {"stall_after_head_s", 2}});
  auto sign_out = std::async(std::launch::async, [&] { return sign_out_shared(context()); });
  ASSERT_EQ(server().wait_for_requests(3).size(), 3u);
  EXPECT_TRUE(fs::exists(lock_path()));
  EXPECT_EQ(sign_out.get(), true);
}

TEST_F(Operations, SignOutLogsOutDeletesAndRaisesTheMarker) {
  store(OLD);
  const auto before = now_ms();
  std::expected<bool, SigninFailure> result;
  const auto log = stderr_of([&] { result = forget_shared_record(context()); });
  EXPECT_EQ(result, true);
  EXPECT_EQ(log, "[orvel-signin] forget: record removed\n");
  EXPECT_EQ(stored(), std::nullopt);

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/api/auth/logout");
  EXPECT_EQ(requests[0]["body"], R"({"everywhere":true,"refreshToken":"old-refresh-token-0001"})");
  EXPECT_FALSE(requests[0]["headers"].contains("authorization"));

  const auto marker = read_signed_out_at(state_dir());
  EXPECT_GE(marker, before);
  EXPECT_EQ(read_text(state_dir() / "signed-out-at"), std::to_string(marker) + "\n");
}

TEST_F(Operations, SignOutWithoutARecordSendsNothingAndStillRaisesTheMarker) {
  fs::create_directories(state_dir());
  std::ofstream(state_dir() / "signed-out-at") << "99999999999999\n";  // later than the clock
  std::expected<bool, SigninFailure> first, second;
  const auto log = stderr_of([&] {
    first = forget_shared_record(context());
    second = forget_shared_record(context());
  });
  EXPECT_EQ(first, false);
  EXPECT_EQ(second, false);
  EXPECT_EQ(log, "[orvel-signin] forget: no record\n[orvel-signin] forget: no record\n");
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(read_text(state_dir() / "signed-out-at"), "100000000000001\n");
}

TEST_F(Operations, SignOutSucceedsWhateverThePlatformSays) {
  struct Case {
    const char* name;
    std::optional<std::string> base;  // nothing: the stand-in
    int logout_status;
  };
  const Case cases[] = {
      {"unreachable", test::unreachable_base_url(), 0},
      {"refused", std::nullopt, 401},
      {"failing", std::nullopt, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().reset();
    if (c.logout_status != 0) answer("/api/auth/logout", c.logout_status, "");
    store(OLD);
    const auto marker = read_signed_out_at(state_dir());
    EXPECT_EQ(sign_out_shared(context(c.base)), true);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_GT(read_signed_out_at(state_dir()), marker);
  }
}

TEST_F(Operations, SignOutIgnoresAMarkerItCannotWrite) {
  store(OLD);
  fs::create_directories(state_dir() / "signed-out-at");  // a directory in the marker's place
  EXPECT_EQ(sign_out_shared(context()), true);
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(Operations, BusyWhileAnotherProcessHoldsAFreshLock) {
  store(OLD);
  hold_foreign_lock();
  std::expected<void, SigninFailure> mint, adopt;
  std::expected<bool, SigninFailure> sign_out;
  const auto log = stderr_of([&] {
    mint = mint_shared_record(context(), "at");
    adopt = adopt_shared_record(context(), "tk");
    sign_out = forget_shared_record(context());
  });
  EXPECT_EQ(mint.error(), SigninFailure::Busy);
  EXPECT_EQ(adopt.error(), SigninFailure::Busy);
  EXPECT_EQ(sign_out.error(), SigninFailure::Busy);
  EXPECT_EQ(log,
            "[orvel-signin] mint: busy\n[orvel-signin] adopt: busy\n[orvel-signin] forget: busy\n");
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(stored(), OLD);
  EXPECT_EQ(read_text(lock_path()), "999999\n");
  EXPECT_FALSE(fs::exists(state_dir() / "signed-out-at"));
}

TEST_F(Operations, TaskBodiesBuildTheirOwnContext) {
  // With the product's context (the compiled-in base address): no step here reaches the network.
  EXPECT_EQ(mint_shared_record(state_dir(), std::string(" ")).error(), SigninFailure::BadToken);
  EXPECT_EQ(adopt_shared_record(state_dir(), std::string()).error(), SigninFailure::BadTicket);
  EXPECT_EQ(forget_shared_record(state_dir()), false);
  EXPECT_TRUE(fs::exists(state_dir() / "signed-out-at"));
}

}  // namespace
}  // namespace orvel::signin
