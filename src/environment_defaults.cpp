#include <cstdlib>
#include <iostream>

#include "orvel/platform/env.hpp"
#include "orvel/platform/error_line.hpp"
#include "startup.hpp"

namespace orvel::shell {

void set_env_flag(std::string_view name) {
  constexpr std::string_view value = "1";
  if (auto set = platform::env_set(name, value); !set) {
    platform::write_error_line("failed to set environment variable " + std::string(name) +
                               " to \"" + std::string(value) + "\": " + set.error());
    std::exit(EXIT_FAILURE);
  }
}

void apply_environment_defaults() {
  for (const std::string_view name :
       {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}) {
    if (platform::env_get(name).presence == platform::EnvPresence::Absent) set_env_flag(name);
  }
}

}  // namespace orvel::shell
