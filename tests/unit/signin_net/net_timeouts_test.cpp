// The client's time-outs. Each test waits for one of them to run out, so they run as separate
// tests in parallel.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

TEST(NetTimeouts, SilentPeerFailsAtTheConnectTimeOut) {
  // Accepted by the kernel, never answered: the TLS handshake is part of the connection.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const auto base = "https://app.orvel.test:" + std::to_string(ntohs(address.sin_port));

  const auto client = signin_http_client();
  const auto start = Clock::now();
  const auto tokens = refresh_session(client, base, "rt");
  const auto took = since(start);
  close(listener);
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error(), NetError::Unavailable);
  EXPECT_GE(took, SIGNIN_CONNECT_TIMEOUT - milliseconds(100));
  EXPECT_LT(took, SIGNIN_CONNECT_TIMEOUT + SLACK);
}

}  // namespace
}  // namespace orvel::signin
