// The client's connect time-out against a peer that accepts and never answers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <orvel/signin/net.hpp>

namespace orvel::signin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Room for a loaded machine.
constexpr milliseconds SLACK{3000};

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
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  close(listener);
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error(), NetError::Unavailable);
  EXPECT_GE(took, SIGNIN_CONNECT_TIMEOUT - milliseconds(100));
  EXPECT_LT(took, SIGNIN_CONNECT_TIMEOUT + SLACK);
}

}  // namespace
}  // namespace orvel::signin
