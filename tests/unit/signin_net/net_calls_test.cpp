// The sign-in calls against the platform stand-in: what goes on the wire and how every kind of
// answer is classified.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <orvel/signin/net.hpp>

#include "standin_server.hpp"

namespace orvel::signin {
namespace {

using nlohmann::json;
using test::StandinServer;

constexpr const char* REFRESH = "/api/auth/refresh";
constexpr const char* TICKET = "/api/sso/ticket";
constexpr const char* EXCHANGE = "/api/sso/client-session";
constexpr const char* LOGOUT = "/api/auth/logout";

class NetCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<StandinServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { server_->reset(); }

  static StandinServer& server() { return *server_; }
  static std::string base() { return server_->base_url(); }

  void answer(const char* path, int status, const std::string& body, json extra = json::object()) {
    json script = {{"method", "POST"},
                   {"path", path},
                   {"status", status},
                   {"body", body},
                   {"headers", {{"content-type", "application/json"}}}};
    if (extra.is_object()) script.update(extra);
    server().script(script);
  }

  HttpClient client_ = signin_http_client();

 private:
  static inline std::unique_ptr<StandinServer> server_;
};

std::string nested_arrays(int levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// The outcome of each read call, reduced to "ok" or the failure.
std::optional<NetError> outcome_of(const auto& result) {
  if (result) return std::nullopt;
  return result.error();
}

TEST_F(NetCalls, EveryAnswerIsClassifiedTheSameByAllThreeReadCalls) {
  // Satisfies every read call, so only the status and the body's form decide.
  const std::string full =
      R"({"token":"a","refreshToken":"b","ticket":"0123456789abcdef","user":{"id":"u1"}})";
  const std::string full_with = full.substr(0, full.size() - 1) + R"(,"deep":)";
  struct Case {
    const char* name;
    int status;
    std::string body;
    json extra;
    std::optional<NetError> expected;
  };
  const std::vector<Case> cases = {
      {"200", 200, full, {}, std::nullopt},
      {"201", 201, full, {}, std::nullopt},
      {"white space around", 200, " \t\r\n" + full + "\r\n\t ", {}, std::nullopt},
      {"401 with a valid body", 401, full, {}, NetError::Refused},
      {"403 with a valid body", 403, full, {}, NetError::Refused},
      {"400", 400, full, {}, NetError::Unavailable},
      {"404", 404, full, {}, NetError::Unavailable},
      {"500", 500, full, {}, NetError::Unavailable},
      {"503", 503, full, {}, NetError::Unavailable},
      {"300 without a location", 300, full, {}, NetError::Unavailable},
      // Twice: a client may retry once when a kept connection turns out closed.
      {"connection closed without an answer",
       200,
       full,
       {{"close_without_reply", true}, {"times", 2}},
       NetError::Unavailable},
      {"204", 204, "", {}, NetError::BadReply},
      {"200, empty body", 200, "", {}, NetError::BadReply},
      {"trailing character", 200, full + " x", {}, NetError::BadReply},
      {"two values", 200, full + full, {}, NetError::BadReply},
      {"NUL then more",
       200,
       full + std::string(1, '\0') + "<html>not json",
       {},
       NetError::BadReply},
      {"NUL at the end", 200, full + std::string(1, '\0'), {}, NetError::BadReply},
      {"malformed", 200, "{\"token\":", {}, NetError::BadReply},
      {"byte-order mark", 200, "\xEF\xBB\xBF" + full, {}, NetError::BadReply},
      {"array", 200, "[" + full + "]", {}, NetError::BadReply},
      {"string", 200, "\"a\"", {}, NetError::BadReply},
      {"null", 200, "null", {}, NetError::BadReply},
      {"partial body", 200, full, {{"partial_body", true}}, NetError::BadReply},
      {"127 levels deep", 200, full_with + nested_arrays(126) + "}", {}, std::nullopt},
      {"128 levels deep", 200, full_with + nested_arrays(127) + "}", {}, NetError::BadReply},
      {"brackets inside strings do not nest",
       200,
       full_with + "\"" + std::string(200, '[') + "\\\"" + "\"}",
       {},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().reset();
    for (const char* path : {REFRESH, TICKET, EXCHANGE}) answer(path, c.status, c.body, c.extra);
    EXPECT_EQ(outcome_of(refresh_session(client_, base(), "rt")), c.expected) << "refresh";
    EXPECT_EQ(outcome_of(request_ticket(client_, base(), "at")), c.expected) << "ticket";
    EXPECT_EQ(outcome_of(exchange_ticket(client_, base(), "tk")), c.expected) << "exchange";
  }
}

TEST_F(NetCalls, RefreshNeedsTwoStringsOfAnyLength) {
  struct Case {
    std::string body;
    std::optional<SessionTokens> expected;  // nothing: BadReply
  };
  const Case cases[] = {
      {R"({"token":"at","refreshToken":"rt","x":[1]})", SessionTokens{"at", "rt"}},
      {R"({"token":"","refreshToken":""})", SessionTokens{"", ""}},
      {R"({"token":"a\u00e9\n","refreshToken":"r"})", SessionTokens{"a\xC3\xA9\n", "r"}},
      {R"({"token":1,"refreshToken":"rt","token":"last"})", SessionTokens{"last", "rt"}},
      {R"({"token":"first","refreshToken":"rt","token":2})", std::nullopt},
      {R"({"token":"at"})", std::nullopt},
      {R"({"refreshToken":"rt"})", std::nullopt},
      {R"({"token":1,"refreshToken":"rt"})", std::nullopt},
      {R"({"token":"at","refreshToken":null})", std::nullopt},
      {R"({"Token":"at","refreshToken":"rt"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    answer(REFRESH, 200, c.body);
    const auto tokens = refresh_session(client_, base(), "rt");
    if (c.expected) {
      ASSERT_TRUE(tokens.has_value());
      EXPECT_EQ(tokens->access_token, c.expected->access_token);
      EXPECT_EQ(tokens->refresh_token, c.expected->refresh_token);
    } else {
      EXPECT_EQ(outcome_of(tokens), NetError::BadReply);
    }
  }
}

TEST_F(NetCalls, TicketHasAtLeastSixteenBytesAndIsReturnedUnchanged) {
  struct Case {
    std::string ticket_json;
    std::optional<std::string> expected;  // nothing: BadReply
  };
  const Case cases[] = {
      {R"("0123456789abcdef")", "0123456789abcdef"},
      {R"(" 0123456789abcd ")", " 0123456789abcd "},
      {R"("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // 16 bytes, 8 letters
      {R"("0123456789abcde")", std::nullopt},
      {R"("")", std::nullopt},
      {"1234567890123456", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticket_json);
    answer(TICKET, 200, R"({"ticket":)" + c.ticket_json + "}");
    const auto ticket = request_ticket(client_, base(), "at");
    if (c.expected) {
      EXPECT_EQ(ticket, *c.expected);
    } else {
      EXPECT_EQ(outcome_of(ticket), NetError::BadReply);
    }
  }
}

TEST_F(NetCalls, ClientSessionNeedsAUserIdAndBothTokens) {
  struct Case {
    std::string body;
    bool accepted;
  };
  const Case cases[] = {
      {R"({"user":{"id":"u-1","name":"x"},"token":"at","refreshToken":"rt"})", true},
      {R"({"user":{"id":"u-1"},"token":"","refreshToken":""})", true},
      {R"({"user":{"id":42},"token":"at","refreshToken":"rt"})", false},
      {R"({"user":{"id":""},"token":"at","refreshToken":"rt"})", false},
      {R"({"user":{},"token":"at","refreshToken":"rt"})", false},
      {R"({"user":"u-1","token":"at","refreshToken":"rt"})", false},
      {R"({"user":[{"id":"u-1"}],"token":"at","refreshToken":"rt"})", false},
      {R"({"token":"at","refreshToken":"rt"})", false},
      {R"({"user":{"id":"u-1"},"refreshToken":"rt"})", false},
      {R"({"user":{"id":"u-1"},"token":"at"})", false},
      {R"({"user":{"id":"u-1"},"token":"at","refreshToken":7})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    answer(EXCHANGE, 200, c.body);
    const auto session = exchange_ticket(client_, base(), "tk");
    ASSERT_EQ(session.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(session.error(), NetError::BadReply);
    }
  }
  answer(EXCHANGE, 200, R"({"refreshToken":"rt","user":{"id":"u-1"},"token":"at"})");
  const auto session = exchange_ticket(client_, base(), "tk");
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->user_id, "u-1");
  EXPECT_EQ(session->access_token, "at");
  EXPECT_EQ(session->refresh_token, "rt");
}

TEST_F(NetCalls, RequestsCarryTheirBodiesAndOnlyTheTicketCallABearer) {
  // Escapes as JSON writers make them; "/", 0x7F and non-ASCII stay as they are.
  const std::string odd = "a\"b\\c/d\xC3\xA9\n\x01\x7F";
  const std::string odd_json = "a\\\"b\\\\c/d\xC3\xA9\\n\\u0001\x7F";
  (void)refresh_session(client_, base(), odd);
  (void)request_ticket(client_, base(), " at en ");
  (void)exchange_ticket(client_, base(), odd);
  logout_session(client_, base(), "rt-1");

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 4u);
  struct Expected {
    const char* path;
    std::string body;
    std::optional<std::string> authorization;
  };
  const Expected expected[] = {
      {REFRESH, R"({"refreshToken":")" + odd_json + R"("})", std::nullopt},
      {TICKET, R"({"panel":"vimo-desktop"})", "Bearer  at en "},
      {EXCHANGE, R"({"ticket":")" + odd_json + R"("})", std::nullopt},
      {LOGOUT, R"({"everywhere":true,"refreshToken":"rt-1"})", std::nullopt},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].path);
    const auto& r = requests[i];
    const auto& headers = r["headers"];
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["path"], expected[i].path);
    EXPECT_EQ(r["host"], "app.orvel.test");
    EXPECT_EQ(r["body"], expected[i].body);
    EXPECT_EQ(headers.value("user-agent", ""), "OrvelDesktop-Signin/0.1.0");
    EXPECT_EQ(headers.value("content-type", ""), "application/json");
    EXPECT_EQ(headers.value("accept", ""), "*/*");
    EXPECT_EQ(headers.value("content-length", ""), std::to_string(expected[i].body.size()));
    if (expected[i].authorization) {
      EXPECT_EQ(headers.value("authorization", ""), *expected[i].authorization);
    } else {
      EXPECT_FALSE(headers.contains("authorization"));
    }
  }
}

TEST_F(NetCalls, AnAccessTokenNoHeaderMayHoldIsNeverSent) {
  struct Case {
    std::string token;
    bool sent;
  };
  const Case cases[] = {
      {"at\n", false},      {"a\rt", false},   {std::string("a\0t", 3), false},
      {"a\x1Ft", false},    {"a\x7Ft", false}, {"a\tt", true},
      {"a\xC3\xA9t", true},  // bytes from 0x80 up may stand in a value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.token));
    server().reset();
    const auto ticket = request_ticket(client_, base(), c.token);
    EXPECT_EQ(server().requests().size(), c.sent ? 1u : 0u);
    if (!c.sent) {
      EXPECT_EQ(outcome_of(ticket), NetError::Unavailable);
    }
  }
}

TEST_F(NetCalls, UnreachablePlatformIsUnavailableAndLogoutReturns) {
  const auto unreachable = test::unreachable_base_url();
  EXPECT_EQ(outcome_of(refresh_session(client_, unreachable, "rt")), NetError::Unavailable);
  EXPECT_EQ(outcome_of(request_ticket(client_, unreachable, "at")), NetError::Unavailable);
  EXPECT_EQ(outcome_of(exchange_ticket(client_, unreachable, "tk")), NetError::Unavailable);
  logout_session(client_, unreachable, "rt");
}

TEST_F(NetCalls, LogoutDropsEveryAnswer) {
  for (int status : {200, 204, 401, 500}) {
    answer(LOGOUT, status, "not json");
    logout_session(client_, base(), "rt");
  }
  EXPECT_EQ(server().requests().size(), 4u);
}

TEST_F(NetCalls, FollowsUpToTenRedirects) {
  // The POST becomes a GET at the first 303, as clients do.
  const auto chain = [this](int redirects) {
    server().reset();
    server().script(
        {{"method", "POST"}, {"path", REFRESH}, {"status", 303}, {"redirect", "/hop/1"}});
    for (int i = 1; i < redirects; ++i) {
      server().script({{"method", "GET"},
                       {"path", "/hop/" + std::to_string(i)},
                       {"redirect", "/hop/" + std::to_string(i + 1)}});
    }
    server().script({{"method", "GET"},
                     {"path", "/hop/" + std::to_string(redirects)},
                     {"body", R"({"token":"a","refreshToken":"b"})"}});
    return outcome_of(refresh_session(client_, base(), "rt"));
  };
  EXPECT_EQ(chain(10), std::nullopt);
  EXPECT_EQ(server().requests().size(), 11u);
  EXPECT_EQ(chain(11), NetError::Unavailable);
}

TEST_F(NetCalls, NeverFollowsARedirectOffHttps) {
  server().script(
      {{"method", "POST"},
       {"path", REFRESH},
       {"status", 307},
       {"redirect", "http://app.orvel.test:" + std::to_string(server().port()) + "/plain"}});
  EXPECT_EQ(outcome_of(refresh_session(client_, base(), "rt")), NetError::Unavailable);
  EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(NetCalls, CertificateMustNameTheHost) {
  // The stand-in's certificate names 127.0.0.1 and the test hosts, not 127.0.0.2.
  const auto other = "https://127.0.0.2:" + std::to_string(server().port());
  EXPECT_EQ(outcome_of(refresh_session(client_, other, "rt")), NetError::Unavailable);
  EXPECT_TRUE(server().requests().empty());
  const auto by_ip = "https://127.0.0.1:" + std::to_string(server().port());
  EXPECT_EQ(outcome_of(refresh_session(client_, by_ip, "rt")), std::nullopt);
}

TEST_F(NetCalls, SystemProxySettingsApply) {
  ASSERT_EQ(setenv("https_proxy", "http://127.0.0.1:1", 1), 0);
  const auto through_proxy = refresh_session(client_, base(), "rt");
  ASSERT_EQ(unsetenv("https_proxy"), 0);
  EXPECT_EQ(outcome_of(through_proxy), NetError::Unavailable);
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(outcome_of(refresh_session(client_, base(), "rt")), std::nullopt);
}

TEST_F(NetCalls, CopiesOfAClientShareItAcrossThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([copy = client_, &ok] {
      for (int j = 0; j < 5; ++j) {
        if (refresh_session(copy, NetCalls::base(), "rt")) ++ok;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 20);
}

}  // namespace
}  // namespace orvel::signin
