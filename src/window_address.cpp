#include "window_address.hpp"

namespace orvel::shell {

std::expected<platform::Url, std::string> check_window_address(std::string_view start_address,
                                                               std::string_view url,
                                                               const AddressTexts& texts) {
  auto start = platform::parse_url(start_address);
  if (!start) return std::unexpected(std::string(texts.no_panel_address));
  auto parsed = platform::parse_url(url);
  if (!parsed) return std::unexpected(std::string(texts.bad_address));
  // The parser's host text: lower case, IDNA in ASCII, IPv6 in brackets.
  if (parsed->scheme() != "https" || !parsed->has_host() || parsed->hostname().empty() ||
      parsed->hostname() != start->hostname())
    return std::unexpected(std::string(texts.foreign_host));
  return std::move(*parsed);
}

}  // namespace orvel::shell
