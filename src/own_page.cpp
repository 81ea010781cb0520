#include "own_page.hpp"

#include "orvel/platform/url.hpp"
#include "orvel/settings.hpp"

namespace orvel::shell {

bool is_own_page(const deskview::Window& window) {
  const auto start = platform::parse_url(settings::START_ADDRESS);
  if (!start) return false;
  const auto current = window.url();
  if (!current) return false;
  const auto page = platform::parse_url(*current);
  if (!page || page->scheme() != "https") return false;
  if (page->hostname() != start->hostname()) return false;
  return window.label() == "main";
}

}  // namespace orvel::shell
