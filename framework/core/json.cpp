#include "deskview/json.hpp"

namespace deskview {

namespace {

template <class J>
std::string script_text(const J& value) {
  std::string text = value.dump(-1, ' ', true, J::error_handler_t::replace);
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

}  // namespace

std::string script_json(const Json& value) {
  return script_text(value);
}

template <>
std::string script_json<OrderedJson>(const OrderedJson& value) {
  return script_text(value);
}

}  // namespace deskview
