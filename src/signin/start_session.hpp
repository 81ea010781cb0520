// The sign-in start at launch: may turn the start address into a signed-in hand-off address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::shell {

// The hand-off address for the main window's first navigation, or nothing.
[[nodiscard]] std::optional<std::string> start_shared_session(std::string_view start_address);

}  // namespace orvel::shell
