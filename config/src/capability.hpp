// The application's one capability, resolved against the permission table.
#pragma once

#include "deskview/acl.hpp"

namespace orvel::config {

// Grants what the `core` default group and the allow- permissions of the application's own
// manifest resolve to, from the local front end and the platform's pages, to the main window
// and the game windows.
[[nodiscard]] deskview::ResolvedCapability resolve_capability(
    const deskview::PermissionTable& table);

}  // namespace orvel::config
