// The HTTPS stack is loaded by the first request, not by building a client or a context. Runs in
// a process of its own: once loaded, the library stays.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <orvel/signin/http_client.hpp>
#include <orvel/signin/signin_context.hpp>

#include "test_support.hpp"

namespace orvel::signin {
namespace {

bool curl_mapped() {
  return test::read_text("/proc/self/maps").find("/libcurl") != std::string::npos;
}

// A loopback port on which nothing listens: bound, then closed.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ADD_FAILURE() << "no loopback port";
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(LazyHttp, ClientsAndContextsLoadNothingUntilTheFirstRequest) {
  ASSERT_FALSE(curl_mapped()) << "the test program must not link the HTTPS stack itself";
  test::ScratchDir scratch;
  const auto context = make_signin_context(scratch.path());
  const auto client = signin_http_client();
  // A request refused before it is formed needs no HTTPS stack either.
  const auto refused = client.post_json("https://127.0.0.1/", {{"authorization", "a\nb"}}, "{}");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), SendError::BadRequest);
  EXPECT_FALSE(curl_mapped());

  const auto url = "https://127.0.0.1:" + std::to_string(closed_port()) + "/";
  const auto sent = context.http.post_json(url, {}, "{}");
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error(), SendError::NoAnswer);
  EXPECT_TRUE(curl_mapped());
}

}  // namespace
}  // namespace orvel::signin
