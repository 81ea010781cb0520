#include "url_parser.hpp"

// The states of file URLs, whose host may be empty and whose path may start with a drive letter.
namespace orvel::platform {

using url_detail::classify_scheme;
using url_detail::Scheme;

bool UrlParser::base_is_file() const {
  return base_ != nullptr && classify_scheme(base_->scheme()) == Scheme::File;
}

UrlParser::State UrlParser::file() {
  scheme_ = Scheme::File;
  out().assign("file://");
  url_.scheme_end_ = 4;
  url_.has_host_ = true;
  url_.username_end_ = url_.host_start_ = url_.host_end_ = pos();
  if (c() == '/' || c() == '\\') {
    ++p_;
    return State::FileSlash;
  }
  if (base_is_file()) return continue_base();
  url_.path_start_ = pos();
  return State::Path;
}

UrlParser::State UrlParser::file_slash() {
  if (c() == '/' || c() == '\\') {
    ++p_;
    return State::FileHost;
  }
  if (base_is_file()) {
    out().append(base_->href_, base_->host_start_, base_->host_end_ - base_->host_start_);
    url_.host_end_ = pos();
    url_.path_start_ = pos();
    // The base's drive letter carries over unless the input names its own.
    std::string_view base_path =
        std::string_view(base_->href_)
            .substr(base_->path_start_, base_->query_start_ - base_->path_start_);
    bool base_has_drive = base_path.size() >= 3 &&
                          url_detail::is_windows_drive_letter(base_path.substr(1, 2), true) &&
                          (base_path.size() == 3 || base_path[3] == '/');
    if (base_has_drive && !url_detail::starts_with_windows_drive_letter(in_.substr(p_))) {
      out().append(base_path.substr(0, 3));
    }
    return State::Path;
  }
  url_.path_start_ = pos();
  return State::Path;
}

UrlParser::State UrlParser::file_host() {
  std::size_t end = p_;
  while (end < in_.size() && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' &&
         in_[end] != '#') {
    ++end;
  }
  std::string_view buffer = in_.substr(p_, end - p_);
  if (url_detail::is_windows_drive_letter(buffer)) {
    // "file://C:/x" names no host: the drive letter is the first path segment.
    url_.path_start_ = pos();
    return State::Path;
  }
  p_ = end;
  if (!buffer.empty()) {
    if (!url_detail::append_host(out(), buffer, true)) return State::Failure;
    if (std::string_view(out()).substr(url_.host_start_) == "localhost") {
      out().resize(url_.host_start_);
    }
  }
  url_.host_end_ = pos();
  return State::PathStart;
}

}  // namespace orvel::platform
