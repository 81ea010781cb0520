/*
 * Writes the reason to standard error, then aborts without unwinding, so no destructors run.
 */
#include "build_failure.hpp"
#include "orvel/platform/error_line.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvel::config {

void build_failure(std::string_view what) {
  platform::write_error_line("failed to build the application context: " + std::string(what));
  std::abort();
}

}  // namespace orvel::config
