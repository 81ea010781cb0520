// The sign-in calls to the platform's HTTPS API. They log nothing and touch no local state.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "orvel/signin/http_client.hpp"

namespace orvel::signin {

enum class NetError {
  Refused,      // the server answered 401 or 403
  Unavailable,  // not sent, no answer's head, or another status outside 200..299
  BadReply,     // a 2xx answer whose body is late, not one JSON value, or lacks what the call needs
};

inline constexpr std::size_t TICKET_MIN_LEN = 16;

struct SessionTokens {
  std::string access_token;
  std::string refresh_token;
};

struct ClientSession {
  std::string user_id;
  std::string access_token;
  std::string refresh_token;
};

// `base_url` is the origin the paths are appended to (the settings' SIGNIN_BASE_URL in the
// product).
[[nodiscard]] std::expected<SessionTokens, NetError> refresh_session(
    const HttpClient& client, std::string_view base_url, std::string_view refresh_token);

[[nodiscard]] std::expected<std::string, NetError> request_ticket(const HttpClient& client,
                                                                  std::string_view base_url,
                                                                  std::string_view access_token);

[[nodiscard]] std::expected<ClientSession, NetError> exchange_ticket(const HttpClient& client,
                                                                     std::string_view base_url,
                                                                     std::string_view ticket);

// Ends the session everywhere; whatever comes back (or fails) is dropped.
void logout_session(const HttpClient& client, std::string_view base_url,
                    std::string_view refresh_token);

}  // namespace orvel::signin
