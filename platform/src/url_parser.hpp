// The URL Standard's basic URL parser, without state override (nothing here sets single
// components). The states write the serialised URL straight into the result's href.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "orvel/platform/url.hpp"
#include "url_internal.hpp"

namespace orvel::platform {

class UrlParser {
 public:
  // `input` is already trimmed and free of tabs and newlines.
  UrlParser(std::string_view input, const Url* base) : in_(input), base_(base) {}
  [[nodiscard]] std::expected<Url, UrlError> run();

 private:
  enum class State : std::uint8_t {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
    Done,
    Failure,
  };
  static constexpr int eof = -1;

  [[nodiscard]] int at(std::size_t i) const {
    return i < in_.size() ? static_cast<unsigned char>(in_[i]) : eof;
  }
  [[nodiscard]] int c() const { return at(p_); }
  [[nodiscard]] bool special() const { return url_detail::is_special(scheme_); }
  [[nodiscard]] bool is_slash(int ch) const { return ch == '/' || (special() && ch == '\\'); }
  [[nodiscard]] std::uint32_t pos() const { return static_cast<std::uint32_t>(out().size()); }
  [[nodiscard]] std::string& out() { return url_.href_; }
  [[nodiscard]] const std::string& out() const { return url_.href_; }
  [[nodiscard]] bool base_is_file() const;

  // Each state consumes what it reads and names the next state.
  State step(State s);
  State scheme_start();
  State scheme();
  State no_scheme();
  State special_relative_or_authority();
  State path_or_authority();
  State relative();
  State relative_slash();
  State special_authority_slashes();
  State special_authority_ignore_slashes();
  State authority();
  State host();
  State port();
  State file();
  State file_slash();
  State file_host();
  State path_start();
  State path();
  State opaque_path();
  State query();
  State fragment();

  enum class BaseUpTo : std::uint8_t { Authority, Path, Query };
  // Takes the base's components up to and including `upto`.
  void copy_base(BaseUpTo upto);
  // The input continues the base URL after its scheme (and host, for file URLs).
  State continue_base();
  void begin_query();
  void begin_fragment();
  void finish_segment(std::size_t start, bool slash_follows);
  void shorten_path();
  void finish();

  std::string_view in_;
  std::size_t p_ = 0;
  const Url* base_;
  Url url_;
  url_detail::Scheme scheme_ = url_detail::Scheme::Other;
};

}  // namespace orvel::platform
