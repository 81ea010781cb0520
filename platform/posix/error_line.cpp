#include "orvel/platform/error_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace orvel::platform {

void write_error_line(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line).push_back('\n');
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report that standard error is gone
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace orvel::platform
