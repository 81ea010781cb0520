#include "signin/enabled.hpp"

#include "orvel/platform/env.hpp"
#include "orvel/platform/unicode.hpp"

namespace orvel::shell {

bool shared_signin_enabled() {
  const platform::EnvValue v = platform::env_get("ORVEL_SHARED_SIGNIN");
  if (v.presence != platform::EnvPresence::Present) return true;
  return platform::trim_white_space(v.value) != "0";
}

}  // namespace orvel::shell
