// Whether a call comes from the application's own page in the main window.
#pragma once

#include "deskview/window.hpp"

namespace orvel::shell {

// True iff the window is labelled "main" and its web view shows an https page on the host of
// START_ADDRESS (port, path and query are not compared; a subdomain does not match).
[[nodiscard]] bool is_own_page(const deskview::Window& window);

}  // namespace orvel::shell
