#include "orvel/platform/url.hpp"

#include <algorithm>

#include "url_internal.hpp"
#include "url_parser.hpp"

namespace orvel::platform {
namespace {

// Offsets are 32-bit; percent-encoding at most triples the input, hosts stay near their size.
constexpr std::size_t max_input_size = std::size_t{1} << 28;

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string_view url_error_text(UrlError e) {
  switch (e) {
    case UrlError::Invalid:
      break;
  }
  return "invalid URL";
}

std::expected<Url, UrlError> parse_url(std::string_view input, const Url* base) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  if (input.size() > max_input_size) return std::unexpected(UrlError::Invalid);
  auto is_tab_or_newline = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
  std::string cleaned;
  if (std::ranges::any_of(input, is_tab_or_newline)) {
    cleaned.reserve(input.size());
    for (char c : input) {
      if (!is_tab_or_newline(c)) cleaned += c;
    }
    input = cleaned;
  }
  return UrlParser(input, base).run();
}

std::string Url::protocol() const {
  return href_.substr(0, scheme_end_ + 1);
}

std::string_view Url::scheme() const {
  return std::string_view(href_).substr(0, scheme_end_);
}

std::string Url::username() const {
  if (!has_host_) return {};
  return href_.substr(scheme_end_ + 3, username_end_ - (scheme_end_ + 3));
}

std::string Url::password() const {
  if (!has_host_ || username_end_ == host_start_ || href_[username_end_] != ':') return {};
  return href_.substr(username_end_ + 1, host_start_ - 1 - (username_end_ + 1));
}

std::string Url::host() const {
  if (!has_host_) return {};
  return href_.substr(host_start_, path_start_ - host_start_);
}

std::string Url::hostname() const {
  return href_.substr(host_start_, host_end_ - host_start_);
}

bool Url::has_host() const {
  return has_host_;
}

std::string Url::port() const {
  return port_ ? std::to_string(*port_) : std::string();
}

std::optional<std::uint16_t> Url::port_number() const {
  return port_;
}

std::string Url::pathname() const {
  return href_.substr(path_start_, query_start_ - path_start_);
}

std::string Url::search() const {
  if (fragment_start_ - query_start_ <= 1) return {};
  return href_.substr(query_start_, fragment_start_ - query_start_);
}

std::string Url::hash() const {
  if (href_.size() - fragment_start_ <= 1) return {};
  return href_.substr(fragment_start_);
}

std::string Url::origin() const {
  using url_detail::Scheme;
  switch (url_detail::classify_scheme(scheme())) {
    case Scheme::Http:
    case Scheme::Https:
    case Scheme::Ws:
    case Scheme::Wss:
    case Scheme::Ftp:
      // Scheme, "//", host and port: the href without its credentials and path.
      return href_.substr(0, scheme_end_ + 3) + host();
    case Scheme::File:
      return "null";
    case Scheme::Other:
      break;
  }
  if (scheme() == "blob") {
    auto inner = parse_url(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
  }
  return "null";
}

}  // namespace orvel::platform
