// The one text that the page API posts for a call, and the decoding of its arguments.
//
//   <key length>:<key><command length>:<command><kind><arguments>
//
// Lengths count UTF-16 code units, as script strings do; the kind is 'j' for the JSON text of
// the arguments or 'b' for the base64 text of raw bytes; the arguments run to the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "deskview/invoke.hpp"

namespace deskview::detail {

struct CallText {
  std::string_view key;
  std::string_view command;
  char kind = 'j';
  std::string_view args;
};

inline constexpr char json_args = 'j';
inline constexpr char base64_args = 'b';

// The key alone; nothing when the text does not start with one.
[[nodiscard]] std::optional<std::string_view> call_key(std::string_view text);
// The whole call; nothing when the text is not of that form.
[[nodiscard]] std::optional<CallText> parse_call_text(std::string_view text);
// The text the page API makes for a call (used where there is no page, as in tests).
[[nodiscard]] std::string make_call_text(std::string_view key, std::string_view command,
                                         const Payload& payload);

// The arguments as the command gets them; nothing when they cannot be read. A lone surrogate
// escaped in a JSON string reads as U+FFFD.
[[nodiscard]] std::optional<Payload> decode_args(char kind, std::string_view args);

[[nodiscard]] std::optional<Bytes> decode_base64(std::string_view text);
[[nodiscard]] std::string encode_base64(const Bytes& bytes);

}  // namespace deskview::detail
