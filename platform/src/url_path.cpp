#include "url_parser.hpp"

#include <algorithm>

namespace orvel::platform {
namespace {

bool equals_ignore_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (url_detail::ascii_lower(a[i]) != lower[i]) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) {
  return s == "." || equals_ignore_case(s, "%2e");
}

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
         equals_ignore_case(s, "%2e%2e");
}

}  // namespace

UrlParser::State UrlParser::path_start() {
  url_.path_start_ = pos();
  if (special()) {
    if (c() == '/' || c() == '\\') ++p_;
    return State::Path;
  }
  switch (c()) {
    case '?':
      ++p_;
      begin_query();
      return State::Query;
    case '#':
      ++p_;
      begin_fragment();
      return State::Fragment;
    case eof:
      return State::Done;
    case '/':
      ++p_;
      break;
    default:
      break;
  }
  return State::Path;
}

UrlParser::State UrlParser::path() {
  // Every segment is written as '/' and its encoded text, then judged when it ends.
  while (true) {
    std::size_t start = pos();
    out() += '/';
    std::size_t end = p_;
    while (end < in_.size() && !is_slash(at(end)) && in_[end] != '?' && in_[end] != '#') ++end;
    url_detail::append_encoded(out(), in_.substr(p_, end - p_), url_detail::path_set);
    p_ = end;
    int ch = c();
    bool slash = is_slash(ch);
    finish_segment(start, slash);
    if (ch == eof) return State::Done;
    ++p_;
    if (slash) continue;
    if (ch == '?') {
      begin_query();
      return State::Query;
    }
    begin_fragment();
    return State::Fragment;
  }
}

void UrlParser::finish_segment(std::size_t start, bool slash_follows) {
  std::string_view segment = std::string_view(out()).substr(start + 1);
  bool double_dot = is_double_dot(segment);
  if (double_dot || is_single_dot(segment)) {
    out().resize(start);
    if (double_dot) shorten_path();
    // A dot segment at the end leaves the path ending in '/'.
    if (!slash_follows) out() += '/';
    return;
  }
  if (scheme_ == url_detail::Scheme::File && start == url_.path_start_ &&
      url_detail::is_windows_drive_letter(segment)) {
    out()[start + 2] = ':';
  }
}

void UrlParser::shorten_path() {
  std::string_view path = std::string_view(out()).substr(url_.path_start_);
  if (path.empty()) return;
  // A file URL keeps its drive letter.
  if (scheme_ == url_detail::Scheme::File && path.size() == 3 &&
      url_detail::is_windows_drive_letter(path.substr(1), true)) {
    return;
  }
  out().resize(out().rfind('/'));
}

UrlParser::State UrlParser::opaque_path() {
  url_.path_start_ = pos();
  while (true) {
    int ch = c();
    if (ch == eof) return State::Done;
    ++p_;
    if (ch == '?') {
      begin_query();
      return State::Query;
    }
    if (ch == '#') {
      begin_fragment();
      return State::Fragment;
    }
    // A space before the query or fragment is encoded so that it survives their removal.
    if (ch == ' ' && (c() == '?' || c() == '#')) {
      out() += "%20";
    } else {
      url_detail::append_encoded(out(), static_cast<char>(ch), url_detail::c0_control_set);
    }
  }
}

void UrlParser::begin_query() {
  url_.has_query_ = true;
  url_.query_start_ = pos();
  out() += '?';
}

void UrlParser::begin_fragment() {
  url_.has_fragment_ = true;
  url_.fragment_start_ = pos();
  out() += '#';
}

UrlParser::State UrlParser::query() {
  auto set = special() ? url_detail::special_query_set : url_detail::query_set;
  std::size_t end = std::min(in_.find('#', p_), in_.size());
  url_detail::append_encoded(out(), in_.substr(p_, end - p_), set);
  p_ = end;
  if (c() == eof) return State::Done;
  ++p_;
  begin_fragment();
  return State::Fragment;
}

UrlParser::State UrlParser::fragment() {
  url_detail::append_encoded(out(), in_.substr(p_), url_detail::fragment_set);
  p_ = in_.size();
  return State::Done;
}

void UrlParser::finish() {
  if (!url_.has_fragment_) url_.fragment_start_ = pos();
  if (!url_.has_query_) url_.query_start_ = url_.fragment_start_;
  if (!url_.has_host_)
    url_.username_end_ = url_.host_start_ = url_.host_end_ = url_.scheme_end_ + 1;
  // Without a host, a path starting with an empty segment would read as "//host".
  if (!url_.has_host_ && !url_.opaque_path_ && out().compare(url_.path_start_, 2, "//") == 0) {
    out().insert(url_.path_start_, "/.");
    url_.path_start_ += 2;
    url_.query_start_ += 2;
    url_.fragment_start_ += 2;
  }
}

}  // namespace orvel::platform
