// The initialization script of the main window's web view.
#pragma once

#include <string>
#include <string_view>

namespace orvel::shell {

// Sets window.__OV_PANEL_URL and window.__OV_BOOT_LANG (each a quoted script string), then
// appends the desktop bridge script unchanged.
[[nodiscard]] std::string main_init_script(std::string_view start_address,
                                           std::string_view boot_language,
                                           std::string_view desktop_bridge);

}  // namespace orvel::shell
