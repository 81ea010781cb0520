// The built-in command groups.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"

namespace deskview::detail {

// Registered in this order; a group that no one provides stays unregistered, and its commands
// are answered with "plugin <name> not found".
inline constexpr std::array<std::string_view, 8> builtin_group_order = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

// The groups that need no toolkit. Handlers reach the application through Invoke::app(), never
// through a captured handle (the application owns its groups).
[[nodiscard]] std::vector<CommandGroup> core_groups();

[[nodiscard]] CommandGroup event_group();

}  // namespace deskview::detail
