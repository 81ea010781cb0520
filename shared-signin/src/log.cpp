#include "orvel/signin/log.hpp"

#include <string>

#include "orvel/platform/error_line.hpp"

namespace orvel::signin {

void log_line(std::string_view message) {
  std::string line;
  line.reserve(LOG_PREFIX.size() + message.size());
  line.append(LOG_PREFIX).append(message);
  platform::write_error_line(line);
}

}  // namespace orvel::signin
