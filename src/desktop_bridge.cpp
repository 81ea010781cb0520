#include "desktop_bridge.hpp"

#include "desktop_bridge_js.hpp"

namespace orvel::shell {

std::string_view desktop_bridge_script() {
  return embedded::desktop_bridge_js;
}

}  // namespace orvel::shell
