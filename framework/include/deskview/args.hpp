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
#include <tuple>
#include <utility>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window.hpp"

namespace deskview::args {

[[nodiscard]] std::expected<std::string, std::string> text(const Invoke& call,
                                                           std::string_view key);
[[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text(
    const Invoke& call, std::string_view key);
// A string read in place rather than copied, for texts of megabytes; valid as long as the call.
[[nodiscard]] std::expected<std::string_view, std::string> text_view(const Invoke& call,
                                                                     std::string_view key);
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
[[nodiscard]] std::expected<std::optional<bool>, std::string> optional_bool(const Invoke& call,
                                                                            std::string_view key);
[[nodiscard]] std::expected<bool, std::string> boolean(const Invoke& call, std::string_view key);
// A required JSON number, as a double.
[[nodiscard]] std::expected<double, std::string> number(const Invoke& call, std::string_view key);
// A JSON array of strings.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> text_list(const Invoke& call,
                                                                             std::string_view key);
// A JSON array of unsigned integers.
[[nodiscard]] std::expected<std::vector<std::uint64_t>, std::string> id_list(const Invoke& call,
                                                                             std::string_view key);
// A JSON array of integers from 0 to 255.
[[nodiscard]] std::expected<Bytes, std::string> byte_list(const Invoke& call, std::string_view key);
// The window of the calling web view.
[[nodiscard]] std::expected<Window, std::string> window(const Invoke& call);
// The window a command acts on: the one that the optional `label` argument names, else the
// window of the calling web view.
[[nodiscard]] std::expected<Window, std::string> target_window(const Invoke& call);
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

// Argument specs for read(): each names its key and the decoder above that reads it.
struct Text {
  std::string_view key;
};
struct TextView {
  std::string_view key;
};
struct OptionalText {
  std::string_view key;
};
struct OptionalNumber {
  std::string_view key;
};
struct OptionalF32 {
  std::string_view key;
};
struct OptionalU64 {
  std::string_view key;
};
struct U64 {
  std::string_view key;
};
struct Bool {
  std::string_view key;
};
struct OptionalBool {
  std::string_view key;
};
struct Number {
  std::string_view key;
};
struct TextList {
  std::string_view key;
};
struct IdList {
  std::string_view key;
};
struct ByteList {
  std::string_view key;
};
// The window of the calling web view.
struct CallerWindow {};
// The window that `label` names, else the caller's.
struct TargetWindow {};
template <class T>
struct State {
  std::string_view key;
};

inline auto decode(const Invoke& call, Text spec) {
  return text(call, spec.key);
}
inline auto decode(const Invoke& call, TextView spec) {
  return text_view(call, spec.key);
}
inline auto decode(const Invoke& call, OptionalText spec) {
  return optional_text(call, spec.key);
}
inline auto decode(const Invoke& call, OptionalNumber spec) {
  return optional_number(call, spec.key);
}
inline auto decode(const Invoke& call, OptionalF32 spec) {
  return optional_f32(call, spec.key);
}
inline auto decode(const Invoke& call, OptionalU64 spec) {
  return optional_u64(call, spec.key);
}
inline auto decode(const Invoke& call, U64 spec) {
  return u64(call, spec.key);
}
inline auto decode(const Invoke& call, Bool spec) {
  return boolean(call, spec.key);
}
inline auto decode(const Invoke& call, OptionalBool spec) {
  return optional_bool(call, spec.key);
}
inline auto decode(const Invoke& call, Number spec) {
  return number(call, spec.key);
}
inline auto decode(const Invoke& call, TextList spec) {
  return text_list(call, spec.key);
}
inline auto decode(const Invoke& call, IdList spec) {
  return id_list(call, spec.key);
}
inline auto decode(const Invoke& call, ByteList spec) {
  return byte_list(call, spec.key);
}
inline auto decode(const Invoke& call, CallerWindow) {
  return window(call);
}
inline auto decode(const Invoke& call, TargetWindow) {
  return target_window(call);
}
template <class T>
auto decode(const Invoke& call, State<T> spec) {
  return state<T>(call, spec.key);
}

template <class Spec>
using decoded_t =
    typename decltype(decode(std::declval<const Invoke&>(), std::declval<Spec>()))::value_type;

// Decodes a command's arguments in the order given and hands back all of them, or the first
// argument error. Further kinds join by a spec type and a `decode` overload found by lookup.
//   auto args = read(call, Text{"text"}, OptionalF32{"rate"});
//   if (!args) return std::unexpected(args.error());
//   auto& [text, rate] = *args;
template <class Spec, class... Rest>
[[nodiscard]] std::expected<std::tuple<decoded_t<Spec>, decoded_t<Rest>...>, std::string> read(
    const Invoke& call, Spec first, Rest... rest) {
  auto head = decode(call, first);
  if (!head) return std::unexpected(std::move(head.error()));
  if constexpr (sizeof...(Rest) == 0) {
    return std::tuple<decoded_t<Spec>>(std::move(*head));
  } else {
    auto tail = read(call, rest...);
    if (!tail) return std::unexpected(std::move(tail.error()));
    return std::tuple_cat(std::tuple<decoded_t<Spec>>(std::move(*head)), std::move(*tail));
  }
}

}  // namespace deskview::args
