// What each HTTP backend provides to `signin_http_client`.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "orvel/signin/http_client.hpp"

namespace orvel::signin {

struct HttpClientSettings {
  std::optional<std::chrono::milliseconds> connect_timeout;  // none: the library's own
  std::chrono::milliseconds request_timeout = std::chrono::seconds{30};
  std::optional<std::string> user_agent;  // none: no user-agent header
};

// Nothing when the client cannot be built with these settings.
[[nodiscard]] std::optional<HttpClient> build_http_client(const HttpClientSettings& settings);

}  // namespace orvel::signin
