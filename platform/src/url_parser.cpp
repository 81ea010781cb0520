#include "url_parser.hpp"

namespace orvel::platform {

using url_detail::classify_scheme;
using url_detail::Scheme;

std::expected<Url, UrlError> UrlParser::run() {
  out().reserve(in_.size() + 8);
  State s = State::SchemeStart;
  while (s != State::Done) {
    if (s == State::Failure) return std::unexpected(UrlError::Invalid);
    s = step(s);
  }
  finish();
  return std::move(url_);
}

UrlParser::State UrlParser::step(State s) {
  switch (s) {
    case State::SchemeStart:
      return scheme_start();
    case State::Scheme:
      return scheme();
    case State::NoScheme:
      return no_scheme();
    case State::SpecialRelativeOrAuthority:
      return special_relative_or_authority();
    case State::PathOrAuthority:
      return path_or_authority();
    case State::Relative:
      return relative();
    case State::RelativeSlash:
      return relative_slash();
    case State::SpecialAuthoritySlashes:
      return special_authority_slashes();
    case State::SpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes();
    case State::Authority:
      return authority();
    case State::Host:
      return host();
    case State::Port:
      return port();
    case State::File:
      return file();
    case State::FileSlash:
      return file_slash();
    case State::FileHost:
      return file_host();
    case State::PathStart:
      return path_start();
    case State::Path:
      return path();
    case State::OpaquePath:
      return opaque_path();
    case State::Query:
      return query();
    case State::Fragment:
      return fragment();
    case State::Done:
    case State::Failure:
      break;
  }
  return s;
}

UrlParser::State UrlParser::scheme_start() {
  return url_detail::is_ascii_alpha(c()) ? State::Scheme : State::NoScheme;
}

UrlParser::State UrlParser::scheme() {
  std::size_t end = p_;
  while (end < in_.size()) {
    char ch = in_[end];
    if (!url_detail::is_ascii_alpha(ch) && !url_detail::is_ascii_digit(ch) && ch != '+' &&
        ch != '-' && ch != '.') {
      break;
    }
    ++end;
  }
  if (at(end) != ':') return State::NoScheme;  // start over, reading the input as relative
  for (std::size_t i = 0; i < end; ++i) out() += url_detail::ascii_lower(in_[i]);
  url_.scheme_end_ = pos();
  out() += ':';
  scheme_ = classify_scheme(url_.scheme());
  p_ = end + 1;
  if (scheme_ == Scheme::File) return State::File;
  if (special()) {
    bool same_as_base = base_ != nullptr && base_->scheme() == url_.scheme();
    return same_as_base ? State::SpecialRelativeOrAuthority : State::SpecialAuthoritySlashes;
  }
  if (c() == '/') {
    ++p_;
    return State::PathOrAuthority;
  }
  url_.opaque_path_ = true;
  return State::OpaquePath;
}

UrlParser::State UrlParser::no_scheme() {
  if (base_ == nullptr || (base_->opaque_path_ && c() != '#')) return State::Failure;
  scheme_ = classify_scheme(base_->scheme());
  if (base_->opaque_path_) {
    copy_base(BaseUpTo::Query);
    ++p_;
    begin_fragment();
    return State::Fragment;
  }
  return scheme_ == Scheme::File ? State::File : State::Relative;
}

UrlParser::State UrlParser::special_relative_or_authority() {
  if (c() == '/' && at(p_ + 1) == '/') {
    p_ += 2;
    return State::SpecialAuthorityIgnoreSlashes;
  }
  return State::Relative;
}

UrlParser::State UrlParser::path_or_authority() {
  if (c() == '/') {
    ++p_;
    return State::Authority;
  }
  url_.path_start_ = pos();
  return State::Path;
}

UrlParser::State UrlParser::relative() {
  out().assign(base_->href_, 0, base_->scheme_end_ + 1);
  url_.scheme_end_ = base_->scheme_end_;
  if (is_slash(c())) {
    ++p_;
    return State::RelativeSlash;
  }
  return continue_base();
}

UrlParser::State UrlParser::continue_base() {
  switch (c()) {
    case eof:
      copy_base(BaseUpTo::Query);
      return State::Done;
    case '?':
      copy_base(BaseUpTo::Path);
      ++p_;
      begin_query();
      return State::Query;
    case '#':
      copy_base(BaseUpTo::Query);
      ++p_;
      begin_fragment();
      return State::Fragment;
    default:
      break;
  }
  // A file path that starts with a drive letter does not build on the base's path.
  if (scheme_ == Scheme::File && url_detail::starts_with_windows_drive_letter(in_.substr(p_))) {
    copy_base(BaseUpTo::Authority);
  } else {
    copy_base(BaseUpTo::Path);
    shorten_path();
  }
  return State::Path;
}

UrlParser::State UrlParser::relative_slash() {
  if (special() && (c() == '/' || c() == '\\')) {
    ++p_;
    return State::SpecialAuthorityIgnoreSlashes;
  }
  if (c() == '/') {
    ++p_;
    return State::Authority;
  }
  copy_base(BaseUpTo::Authority);
  return State::Path;
}

UrlParser::State UrlParser::special_authority_slashes() {
  if (c() == '/' && at(p_ + 1) == '/') p_ += 2;
  return State::SpecialAuthorityIgnoreSlashes;
}

UrlParser::State UrlParser::special_authority_ignore_slashes() {
  while (c() == '/' || c() == '\\') ++p_;
  return State::Authority;
}

UrlParser::State UrlParser::authority() {
  out() += "//";
  url_.has_host_ = true;
  std::uint32_t username_start = pos();
  std::size_t end = p_;
  while (end < in_.size() && !is_slash(at(end)) && in_[end] != '?' && in_[end] != '#') ++end;
  // Everything before the last '@' is user information; earlier '@'s belong to it.
  std::string_view authority = in_.substr(p_, end - p_);
  auto at_sign = authority.rfind('@');
  if (at_sign != std::string_view::npos) {
    std::string_view credentials = authority.substr(0, at_sign);
    auto colon = credentials.find(':');
    url_detail::append_encoded(out(), credentials.substr(0, colon), url_detail::userinfo_set);
    url_.username_end_ = pos();
    if (colon != std::string_view::npos && colon + 1 < credentials.size()) {
      out() += ':';
      url_detail::append_encoded(out(), credentials.substr(colon + 1), url_detail::userinfo_set);
    }
    if (pos() != username_start) out() += '@';
    p_ += at_sign + 1;
    if (p_ == end) return State::Failure;  // no host after the credentials
  } else {
    url_.username_end_ = pos();
  }
  url_.host_start_ = pos();
  return State::Host;
}

UrlParser::State UrlParser::host() {
  std::size_t end = p_;
  bool in_brackets = false;
  for (; end < in_.size(); ++end) {
    char ch = in_[end];
    if ((ch == ':' && !in_brackets) || is_slash(ch) || ch == '?' || ch == '#') break;
    if (ch == '[') in_brackets = true;
    if (ch == ']') in_brackets = false;
  }
  std::string_view buffer = in_.substr(p_, end - p_);
  bool port_follows = at(end) == ':';
  if (buffer.empty() && (port_follows || special())) return State::Failure;
  if (!url_detail::append_host(out(), buffer, special())) return State::Failure;
  url_.host_end_ = pos();
  p_ = end + (port_follows ? 1 : 0);
  return port_follows ? State::Port : State::PathStart;
}

UrlParser::State UrlParser::port() {
  std::size_t end = p_;
  std::uint32_t value = 0;
  for (; url_detail::is_ascii_digit(at(end)); ++end) {
    value = value * 10 + static_cast<std::uint32_t>(in_[end] - '0');
    if (value > 0xFFFF) return State::Failure;
  }
  int next = at(end);
  if (next != eof && !is_slash(next) && next != '?' && next != '#') return State::Failure;
  if (end > p_ && !url_detail::is_default_port(scheme_, value)) {
    out() += ':';
    out() += std::to_string(value);
    url_.port_ = static_cast<std::uint16_t>(value);
  }
  p_ = end;
  return State::PathStart;
}

void UrlParser::copy_base(BaseUpTo upto) {
  const Url& b = *base_;
  // A host-less base may carry "/." before its path; it is written again if still needed.
  std::uint32_t authority_end = b.has_host_ ? b.path_start_ : b.scheme_end_ + 1;
  out().assign(b.href_, 0, authority_end);
  url_.scheme_end_ = b.scheme_end_;
  url_.username_end_ = b.username_end_;
  url_.host_start_ = b.host_start_;
  url_.host_end_ = b.host_end_;
  url_.has_host_ = b.has_host_;
  url_.port_ = b.port_;
  url_.opaque_path_ = b.opaque_path_;
  url_.path_start_ = pos();
  if (upto == BaseUpTo::Authority) return;
  out().append(b.href_, b.path_start_, b.query_start_ - b.path_start_);
  if (upto == BaseUpTo::Path || !b.has_query_) return;
  url_.has_query_ = true;
  url_.query_start_ = pos();
  out().append(b.href_, b.query_start_, b.fragment_start_ - b.query_start_);
}

}  // namespace orvel::platform
