#include "own_page.hpp"

#include <optional>

#include "orvel/platform/url.hpp"
#include "orvel/settings.hpp"

namespace orvel::shell {

namespace {

// The built-in address never changes: parse it once.
const std::optional<platform::Url>& start_url() {
  static const std::optional<platform::Url> url = [] {
    auto parsed = platform::parse_url(settings::START_ADDRESS);
    return parsed ? std::optional<platform::Url>(std::move(*parsed)) : std::nullopt;
  }();
  return url;
}

}  // namespace

bool is_own_page(const deskview::Window& window) {
  const auto& start = start_url();
  if (!start) return false;
  const auto current = window.url();
  if (!current) return false;
  const auto page = platform::parse_url(*current);
  if (!page || page->scheme() != "https") return false;
  if (page->hostname() != start->hostname()) return false;
  return window.label() == "main";
}

}  // namespace orvel::shell
