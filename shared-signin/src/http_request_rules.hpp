// Rules of a request that every HTTP backend applies before anything is sent.
#pragma once

#include <algorithm>
#include <string_view>

namespace orvel::signin {

// Bytes below 0x20 other than tab, and 0x7F, may not stand in a header value.
[[nodiscard]] inline bool header_value_allowed(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
}

}  // namespace orvel::signin
