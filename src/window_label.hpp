// The label of a window that a page asks for, reduced to what the capability's patterns can name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::shell {

inline constexpr std::size_t WINDOW_LABEL_MAX = 48;
inline constexpr std::string_view DEFAULT_WINDOW_LABEL = "orvel-game";

// Keeps ASCII letters, digits, "_" and "-" in order, at most WINDOW_LABEL_MAX of them; absent or
// nothing kept gives DEFAULT_WINDOW_LABEL.
[[nodiscard]] std::string sanitize_window_label(std::optional<std::string_view> label);

}  // namespace orvel::shell
