#include "url_internal.hpp"

namespace orvel::platform::url_detail {

Scheme classify_scheme(std::string_view scheme) {
  if (scheme == "http") return Scheme::Http;
  if (scheme == "https") return Scheme::Https;
  if (scheme == "ws") return Scheme::Ws;
  if (scheme == "wss") return Scheme::Wss;
  if (scheme == "ftp") return Scheme::Ftp;
  if (scheme == "file") return Scheme::File;
  return Scheme::Other;
}

bool is_default_port(Scheme s, std::uint32_t port) {
  switch (s) {
    case Scheme::Http:
    case Scheme::Ws:
      return port == 80;
    case Scheme::Https:
    case Scheme::Wss:
      return port == 443;
    case Scheme::Ftp:
      return port == 21;
    case Scheme::File:
    case Scheme::Other:
      break;
  }
  return false;
}

bool is_windows_drive_letter(std::string_view s, bool normalized) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

}  // namespace orvel::platform::url_detail
