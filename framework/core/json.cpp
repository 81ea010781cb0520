#include "deskview/json.hpp"

namespace deskview {

std::string script_json(const Json& value) {
  std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
  // "<" can only stand inside a string literal of JSON text, where "\u003c" means the same.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
  return out;
}

}  // namespace deskview
