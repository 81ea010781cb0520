#include "orvel/platform/stdio_mode.hpp"

namespace orvel::platform {

void set_binary_stdio() {}

}  // namespace orvel::platform
