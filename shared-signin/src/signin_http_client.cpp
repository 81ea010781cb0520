#include <cstdio>
#include <cstdlib>

#include "http_client_build.hpp"

namespace orvel::signin {

HttpClient signin_http_client() {
  const HttpClientSettings signin{SIGNIN_CONNECT_TIMEOUT, SIGNIN_REQUEST_TIMEOUT,
                                  std::string(SIGNIN_USER_AGENT)};
  if (auto client = build_http_client(signin)) return *std::move(client);
  if (auto client = build_http_client(HttpClientSettings{})) return *std::move(client);
  std::fputs("the sign-in HTTP client cannot be built\n", stderr);
  std::abort();
}

}  // namespace orvel::signin
