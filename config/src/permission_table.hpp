// The permission manifests of the own commands and of the framework's built-in command groups.
#pragma once

#include <string_view>

#include "deskview/acl.hpp"

namespace orvel::config {

inline constexpr std::string_view APP_MANIFEST = "__app-acl__";
inline constexpr std::string_view DEFAULT_GROUP = "default";

[[nodiscard]] deskview::PermissionTable build_permission_table();

}  // namespace orvel::config
