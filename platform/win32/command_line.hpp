// The Windows command line of a child: the standard quoting that CommandLineToArgvW (and the C
// run time) reverse.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::platform::win32 {

// One argument (not the program) quoted so that the split gives it back unchanged.
void append_quoted_argument(std::wstring& line, std::wstring_view arg);

// The program and its arguments as one command line; nothing when a text holds a NUL, which no
// command line can carry.
[[nodiscard]] std::optional<std::wstring> build_command_line(std::string_view program,
                                                             const std::vector<std::string>& args);

}  // namespace orvel::platform::win32
