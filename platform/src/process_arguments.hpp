// What every backend checks of a child's arguments before it starts the child.
#pragma once

#include <expected>
#include <system_error>

#include "orvel/platform/process.hpp"

namespace orvel::platform {

// ProcessErrc::NulInArgument when the program or an argument holds a NUL: the system reads each
// up to its first NUL, so the child would get another command than the one asked for.
[[nodiscard]] std::expected<void, std::error_code> check_process_arguments(const ProcessSpec& spec);

}  // namespace orvel::platform
