// The JSON value type of the command bridge.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace deskview {

using Json = nlohmann::json;

// JSON text that is safe to place inside page script: pure ASCII (so U+2028, U+2029 and broken
// UTF-8 cannot end the literal) with every "<" escaped (so it cannot close a script element).
// Invalid UTF-8 in strings is replaced by U+FFFD. Every value that goes into page script goes
// through here.
[[nodiscard]] std::string script_json(const Json& value);

}  // namespace deskview
