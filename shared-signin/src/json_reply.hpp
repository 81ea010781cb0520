// Turns an answer of the sign-in API into one JSON value.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>

#include "orvel/signin/http_client.hpp"
#include "orvel/signin/net.hpp"

namespace orvel::signin {

// Arrays and objects nested this deep or deeper are refused.
inline constexpr int JSON_REPLY_MAX_DEPTH = 128;

// 401/403: Refused and 1xx/3xx/other non-2xx: Unavailable, both without reading the body.
// A 2xx body must arrive within the client's request time-out and be exactly one JSON value.
[[nodiscard]] std::expected<nlohmann::json, NetError> read_json_reply(HttpAnswer answer);

}  // namespace orvel::signin
