// The process's one way to write a line to standard error: the text and a line feed in one
// write, so that lines of several threads never interleave.
#pragma once

#include <string_view>

namespace orvel::platform {

void write_error_line(std::string_view line);

}  // namespace orvel::platform
