#include "orvel/platform/url.hpp"
#include "orvel/settings.hpp"
#include "startup.hpp"

namespace orvel::shell {

std::string choose_start_address(const std::vector<std::string>& args) {
  const std::string builtin_text(settings::START_ADDRESS);
  if (args.size() < 2) return builtin_text;
  const auto candidate = platform::parse_url(args[1]);
  const auto builtin = platform::parse_url(builtin_text);
  if (!candidate || !builtin) return builtin_text;
  // The parser has lower-cased scheme and host and put the host in its ASCII form, so these are
  // byte comparisons; port, credentials, path, query and fragment may be anything.
  const bool qualifies = candidate->scheme() == "https" && candidate->has_host() &&
                         candidate->hostname() == builtin->hostname();
  return qualifies ? args[1] : builtin_text;
}

}  // namespace orvel::shell
