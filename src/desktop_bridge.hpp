// The page script placed at the end of every web view's initialization script: the speech
// message bridge and the launcher scope guard.
#pragma once

#include <string_view>

namespace orvel::shell {

[[nodiscard]] std::string_view desktop_bridge_script();

}  // namespace orvel::shell
