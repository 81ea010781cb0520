#include "build_failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvel::config {

void build_failure(std::string_view what) {
  const std::string line = "failed to build the application context: " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::abort();
}

}  // namespace orvel::config
