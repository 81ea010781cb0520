#include "deskview/page_api.hpp"

#include "deskview/json.hpp"
#include "page_api_js.hpp"

namespace deskview {
namespace {
constexpr std::string_view key_placeholder = "\"__DESKVIEW_INVOKE_KEY__\"";
}

std::string_view page_api_script() {
  return detail::page_api_js;
}

std::string with_invoke_key(std::string_view script, std::string_view key) {
  std::string out(script);
  const std::string literal = script_json(Json(std::string(key)));
  for (auto at = out.find(key_placeholder); at != std::string::npos;
       at = out.find(key_placeholder, at + literal.size()))
    out.replace(at, key_placeholder.size(), literal);
  return out;
}

}  // namespace deskview
