// The WinHTTP client against a peer that never answers and a host its certificate does not
// name, under Wine (the stalled answers are the shared NetTimeouts tests).
#include <winsock2.h>
// After winsock2.h, which must come first.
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

// Room for a loaded machine.
constexpr milliseconds SLACK{3000};

TEST(Win32NetDeadlines, SilentPeerFailsAtTheConnectTimeOut) {
  // Accepted by the system, never answered: the TLS handshake is part of the connection.
  WSADATA wsa;
  ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(listener, INVALID_SOCKET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  int length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const auto base = "https://app.orvel.test:" + std::to_string(ntohs(address.sin_port));

  const auto client = signin_http_client();
  const auto start = Clock::now();
  const auto tokens = refresh_session(client, base, "rt");
  const auto took = since(start);
  ::closesocket(listener);
  ::WSACleanup();
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error(), NetError::Unavailable);
  EXPECT_GE(took, SIGNIN_CONNECT_TIMEOUT - milliseconds(100));
  EXPECT_LT(took, SIGNIN_CONNECT_TIMEOUT + SLACK);
}

TEST(Win32NetDeadlines, StalledHeadFailsAtTheRequestTimeOut) {
  // The redirect's stall holds back the next head on the kept connection for longer than the
  // whole head's deadline, which spans every hop.
  test::StandinServer server;
  server.script({{"method", "POST"},
                 {"path", "/api/auth/refresh"},
                 {"status", 303},
                 {"redirect", "/never"},
                 {"stall_after_head_s", 20}});
  server.script({{"method", "GET"}, {"path", "/never"}, {"body", "{}"}});
  const auto client = signin_http_client();
  const auto start = Clock::now();
  const auto tokens = refresh_session(client, server.base_url(), "rt");
  const auto took = since(start);
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error(), NetError::Unavailable);
  EXPECT_GE(took, SIGNIN_REQUEST_TIMEOUT - milliseconds(100));
  EXPECT_LT(took, SIGNIN_REQUEST_TIMEOUT + SLACK);
}

TEST(Win32NetCertificate, MustNameTheHost) {
  // The stand-in's certificate names the test hosts, not 127.0.0.2. (Matching its IP address
  // entry is left out: Wine matches DNS names only.)
  test::StandinServer server;
  const auto client = signin_http_client();
  const auto other = "https://127.0.0.2:" + std::to_string(server.port());
  const auto refused = refresh_session(client, other, "rt");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), NetError::Unavailable);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace orvel::signin
