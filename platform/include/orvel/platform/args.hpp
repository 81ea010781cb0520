// The program's argument list as UTF-8 texts.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace orvel::platform {

struct ArgumentError {
  std::size_t index;  // the element that is not valid Unicode
  std::string message;
};

// Element 0 is the program's path as the parent wrote it. On POSIX the bytes of argv must be
// valid UTF-8; on Windows the list comes from the wide command line.
[[nodiscard]] std::expected<std::vector<std::string>, ArgumentError> argument_list(int argc,
                                                                                   char** argv);

}  // namespace orvel::platform
