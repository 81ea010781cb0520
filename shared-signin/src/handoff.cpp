/*
 * Builds the address that carries a ticket and a follow-up path to the session endpoint, both
 * escaped as query values; next_path cuts such a path out of a full address.
 */
#include "orvel/signin/handoff.hpp"

#include <orvel/platform/unicode.hpp>

namespace orvel::signin {

std::string percent_encode_component(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Without the cast a byte above 0x7F could be negative and give a bad index into `hex`. Byte
    // 0xC3 becomes %C3, so UTF-8 text is escaped byte by byte.
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 0x0F];
    }
  }
  return out;
}

std::string next_path(std::string_view address) {
  std::string_view text = platform::trim_white_space(address);
  if (const auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) {
    text.remove_prefix(scheme_end + 3);
  }
  // Whatever stands before the path (host, port, user information) is dropped.
  const auto start = text.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  std::string result = text[start] == '/' ? std::string() : std::string("/");
  result += text.substr(start);
  // Several leading slashes become one, since a browser reads "//name" as another host. For
  // "h//a?x=1" the result so far is "//a?x=1", `slashes` is 2, `extra` is 1 and "/a?x=1" remains.
  // When there are only slashes, the size stands in for npos and one slash is left.
  const auto slashes = result.find_first_not_of('/');
  const auto extra = (slashes == std::string::npos ? result.size() : slashes) - 1;
  result.erase(0, extra);
  return result;
}

std::string session_handoff_url(std::string_view ticket, std::string_view next,
                                std::string_view base_url) {
  std::string url(base_url);
  url += "/api/sso/session?ticket=";
  url += percent_encode_component(ticket);
  url += "&next=";
  url += percent_encode_component(next);
  return url;
}

}  // namespace orvel::signin
