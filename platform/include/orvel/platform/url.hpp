// WHATWG URL Standard parsing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::platform {

enum class UrlError {
  Invalid,  // the parser's failure; `url_error_text` gives its description
};
[[nodiscard]] std::string_view url_error_text(UrlError e);

class Url {
 public:
  // Accessors named after the URL Standard's API (`protocol` ends in ':', `search` and `hash`
  // are empty or start with '?' / '#', `port` is empty for the default port).
  [[nodiscard]] const std::string& href() const { return href_; }
  [[nodiscard]] std::string protocol() const;
  [[nodiscard]] std::string_view scheme() const;  // without the ':'
  [[nodiscard]] std::string username() const;
  [[nodiscard]] std::string password() const;
  [[nodiscard]] std::string host() const;      // hostname plus ":port" when there is a port
  [[nodiscard]] std::string hostname() const;  // serialised host, empty when there is none
  [[nodiscard]] bool has_host() const;         // a host is present (it may be empty)
  [[nodiscard]] std::string port() const;
  [[nodiscard]] std::optional<std::uint16_t> port_number() const;
  [[nodiscard]] std::string pathname() const;
  [[nodiscard]] std::string search() const;
  [[nodiscard]] std::string hash() const;
  [[nodiscard]] std::string origin() const;  // "null" for opaque origins

 private:
  friend class UrlParser;
  // The whole URL lives in href_; the offsets mark where each component starts. A component
  // that is absent is empty: the offsets then coincide.
  std::string href_;
  std::uint32_t scheme_end_ = 0;      // the ':' after the scheme
  std::uint32_t username_end_ = 0;    // ':' before the password, '@', or host_start_
  std::uint32_t host_start_ = 0;      // after "//" and the credentials
  std::uint32_t host_end_ = 0;        // ':' before the port, or path_start_
  std::uint32_t path_start_ = 0;      // after the port, or after "/." for a host-less path
  std::uint32_t query_start_ = 0;     // the '?', or the end of the path
  std::uint32_t fragment_start_ = 0;  // the '#', or the end of href_
  bool has_host_ = false, has_query_ = false, has_fragment_ = false, opaque_path_ = false;
  std::optional<std::uint16_t> port_;
};

// Parses `input` as an absolute URL, or relative to `base` when one is given.
[[nodiscard]] std::expected<Url, UrlError> parse_url(std::string_view input,
                                                     const Url* base = nullptr);

}  // namespace orvel::platform
