// Argument decoders for commands. Each returns the value or the framework's argument-error text,
// which names the command and the key and says what was wrong; the caller rejects the call with
// it. Keys are read from the JSON argument object; a payload that is not an object leaves every
// key absent; an optional argument that is absent or null gives nothing, one of another JSON type
// is an error.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window.hpp"

namespace deskview::args {

[[nodiscard]] std::expected<std::string, std::string> text(const Invoke& call,
                                                           std::string_view key);
[[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text(
    const Invoke& call, std::string_view key);
// Any JSON number, as a double.
[[nodiscard]] std::expected<std::optional<double>, std::string> optional_number(
    const Invoke& call, std::string_view key);
// Any JSON number, converted to single precision.
[[nodiscard]] std::expected<std::optional<float>, std::string> optional_f32(const Invoke& call,
                                                                            std::string_view key);
// A JSON integer from 0 to 2^64 - 1; a fraction (3.0 included) or a negative number is an error.
[[nodiscard]] std::expected<std::optional<std::uint64_t>, std::string> optional_u64(
    const Invoke& call, std::string_view key);
// A required unsigned 64-bit integer, as optional_u64 but absent or null is an error.
[[nodiscard]] std::expected<std::uint64_t, std::string> u64(const Invoke& call,
                                                            std::string_view key);
// The window of the calling web view.
[[nodiscard]] std::expected<Window, std::string> window(const Invoke& call);
[[nodiscard]] inline AppHandle app(const Invoke& call) {
  return call.app();
}

// For decoders of further kinds: the value at `key` (nullptr when absent or null, or when the
// payload is no object; the error for a raw-bytes payload), and the texts for a missing key and
// for a value that the command cannot take (`wrong` says why, e.g. "expected a boolean, got
// string").
[[nodiscard]] std::expected<const Json*, std::string> value(const Invoke& call,
                                                            std::string_view key);
[[nodiscard]] std::string missing_key(const Invoke& call, std::string_view key);
[[nodiscard]] std::string wrong_value(const Invoke& call, std::string_view key,
                                      std::string_view wrong);

// The text for state of a type that is not managed; `key` names the command's parameter.
[[nodiscard]] std::string state_not_managed(const Invoke& call, std::string_view key);

// Managed state by type.
template <class T>
[[nodiscard]] std::expected<T*, std::string> state(const Invoke& call, std::string_view key) {
  if (T* value = call.app().state<T>()) return value;
  return std::unexpected(state_not_managed(call, key));
}

}  // namespace deskview::args
