// The client's request time-outs against the stand-in. Each test waits for one of them to run
// out, so they run as separate tests in parallel.
#include <gtest/gtest.h>

#include <chrono>

#include <orvel/signin/net.hpp>

#include "standin_server.hpp"

namespace orvel::signin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// Room for the connection and a loaded machine; far below the scripted stalls.
constexpr milliseconds SLACK{3000};

constexpr const char* TOKENS = R"({"token":"a","refreshToken":"b"})";

TEST(NetTimeouts, StalledBodyFailsOneRequestTimeOutAfterTheHead) {
  test::StandinServer server;
  server.script({{"method", "POST"},
                 {"path", "/api/auth/refresh"},
                 {"body", TOKENS},
                 {"stall_after_head_s", 20}});
  const auto client = signin_http_client();
  const auto start = Clock::now();
  const auto tokens = refresh_session(client, server.base_url(), "rt");
  const auto took = since(start);
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error(), NetError::BadReply);
  EXPECT_GE(took, SIGNIN_REQUEST_TIMEOUT - milliseconds(100));
  EXPECT_LT(took, SIGNIN_REQUEST_TIMEOUT + SLACK);
}

TEST(NetTimeouts, HeadAndBodyEachHaveTheirOwnTimeOut) {
  // The first answer's stall holds back the next head on the kept connection; the second
  // stalls its body. Together they pass one request time-out, each alone does not.
  test::StandinServer server;
  server.script({{"method", "POST"},
                 {"path", "/api/auth/refresh"},
                 {"status", 303},
                 {"redirect", "/slow"},
                 {"stall_after_head_s", 5}});
  server.script(
      {{"method", "GET"}, {"path", "/slow"}, {"body", TOKENS}, {"stall_after_head_s", 5}});
  const auto client = signin_http_client();
  const auto start = Clock::now();
  const auto tokens = refresh_session(client, server.base_url(), "rt");
  const auto took = since(start);
  EXPECT_TRUE(tokens.has_value());
  EXPECT_GT(took, SIGNIN_REQUEST_TIMEOUT + milliseconds(500));
}

}  // namespace
}  // namespace orvel::signin
