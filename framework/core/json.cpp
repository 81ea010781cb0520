#include "deskview/json.hpp"

namespace deskview {

std::string script_json(const Json& value) {
  std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
  // "<" can only stand inside a string literal of JSON text, where "\u003c" means the same.
  auto at = text.find('<');
  if (at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t from = 0;
  for (; at != std::string::npos; from = at + 1, at = text.find('<', from)) {
    out.append(text, from, at - from);
    out += "\\u003c";
  }
  out.append(text, from);
  return out;
}

}  // namespace deskview
