#include "orvel/platform/env.hpp"
#include "startup.hpp"

namespace orvel::shell {

std::expected<void, std::string> set_env_flag(std::string_view name) {
  constexpr std::string_view value = "1";
  if (auto set = platform::env_set(name, value); !set)
    return std::unexpected("failed to set environment variable " + std::string(name) + " to \"" +
                           std::string(value) + "\": " + set.error());
  return {};
}

std::expected<void, std::string> apply_environment_defaults() {
  for (const std::string_view name :
       {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}) {
    if (platform::env_get(name).presence != platform::EnvPresence::Absent) continue;
    if (auto set = set_env_flag(name); !set) return set;
  }
  return {};
}

}  // namespace orvel::shell
