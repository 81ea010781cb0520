#include "orvel/platform/ui_language.hpp"

#include <windows.h>

namespace orvel::platform {

std::uint16_t user_ui_language() {
  return ::GetUserDefaultUILanguage();
}

}  // namespace orvel::platform
