#include "orvel/platform/error_line.hpp"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace orvel::platform {

// One system call for the text and its line feed, and no allocation: the program's entry, which
// links the C library alone, writes its lines here too.
void write_error_line(std::string_view line) {
  static char newline[] = "\n";
  const std::size_t total = line.size() + 1;
  for (std::size_t at = 0; at < total;) {
    iovec rest[2];
    int count = 0;
    if (at < line.size()) rest[count++] = {const_cast<char*>(line.data()) + at, line.size() - at};
    rest[count++] = {newline, 1};
    const ssize_t n = ::writev(STDERR_FILENO, rest, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report that standard error is gone
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace orvel::platform
