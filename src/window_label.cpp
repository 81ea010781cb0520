#include "window_label.hpp"

namespace orvel::shell {

namespace {

bool kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

std::string sanitize_window_label(std::optional<std::string_view> label) {
  std::string reduced;
  // Bytes of non-ASCII characters are never ASCII, so they drop out whole.
  for (char c : label.value_or(DEFAULT_WINDOW_LABEL)) {
    if (reduced.size() == WINDOW_LABEL_MAX) break;
    if (kept(c)) reduced += c;
  }
  if (reduced.empty()) return std::string(DEFAULT_WINDOW_LABEL);
  return reduced;
}

}  // namespace orvel::shell
