// The JSON value type of the command bridge.
#pragma once

#include <concepts>
#include <string>

#include <nlohmann/json.hpp>

namespace deskview {

using Json = nlohmann::json;
// Keeps the keys of an object in the order they were inserted, for texts that promise an order.
using OrderedJson = nlohmann::ordered_json;

// JSON text that is safe to place inside page script: pure ASCII (so U+2028, U+2029 and broken
// UTF-8 cannot end the literal) with every "<" escaped (so it cannot close a script element).
// Invalid UTF-8 in strings is replaced by U+FFFD. Every value that goes into page script goes
// through here.
[[nodiscard]] std::string script_json(const Json& value);
// The same for keys in insertion order; a template so that other values still convert to Json.
template <std::same_as<OrderedJson> J>
[[nodiscard]] std::string script_json(const J& value);

}  // namespace deskview
