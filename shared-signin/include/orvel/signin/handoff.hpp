// The hand-off address that signs a web view in with a one-time ticket.
#pragma once

#include <string>
#include <string_view>

#include <orvel/settings.hpp>

namespace orvel::signin {

// Every byte of the UTF-8 text but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX" (upper case).
[[nodiscard]] std::string percent_encode_component(std::string_view text);

// The path, query and fragment of an address; begins with "/" and never with "//".
[[nodiscard]] std::string next_path(std::string_view address);

// `base_url` + "/api/sso/session?ticket=" + ticket + "&next=" + next path, both encoded.
[[nodiscard]] std::string session_handoff_url(
    std::string_view ticket, std::string_view next,
    std::string_view base_url = orvel::settings::SIGNIN_BASE_URL);

}  // namespace orvel::signin
