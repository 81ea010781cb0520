// The sign-in log: one line per event on standard error, with the sign-in prefix.
#pragma once

#include <string_view>

namespace orvel::signin {

inline constexpr std::string_view LOG_PREFIX = "[orvel-signin] ";

// Writes LOG_PREFIX, `message` and a line feed to standard error as one write.
void log_line(std::string_view message);

}  // namespace orvel::signin
