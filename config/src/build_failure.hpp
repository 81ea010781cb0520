// Construction of the context has only constant inputs; a failure there is a broken build.
#pragma once

#include <string_view>

namespace orvel::config {

// Writes "failed to build the application context: <what>" to standard error and ends the
// process at once with a failure status.
[[noreturn]] void build_failure(std::string_view what);

}  // namespace orvel::config
