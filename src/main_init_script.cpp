#include "main_init_script.hpp"

#include "script_quote.hpp"

namespace orvel::shell {

std::string main_init_script(std::string_view start_address, std::string_view boot_language,
                             std::string_view desktop_bridge) {
  std::string script = "window.__OV_PANEL_URL=";
  script += quote_script_string(start_address);
  script += ";\nwindow.__OV_BOOT_LANG=";
  script += quote_script_string(boot_language);
  script += ";\n";
  script += desktop_bridge;
  return script;
}

}  // namespace orvel::shell
