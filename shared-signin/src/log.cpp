#include "orvel/signin/log.hpp"

#include <unistd.h>

#include <string>

namespace orvel::signin {

void log_line(std::string_view message) {
  std::string line;
  line.reserve(LOG_PREFIX.size() + message.size() + 1);
  line.append(LOG_PREFIX).append(message).push_back('\n');
  // One write so that lines of concurrent threads do not interleave; a closed stream is ignored.
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace orvel::signin
