#include "orvel/platform/stdio_mode.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace orvel::platform {

void set_binary_stdio() {
  std::fflush(stdout);
  std::fflush(stderr);
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace orvel::platform
