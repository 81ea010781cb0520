#include "startup.hpp"

#include <algorithm>
#include <cstdlib>

#include "orvel/platform/error_line.hpp"

namespace orvel::shell {

SigninSwitch scan_signin_switches(const std::vector<std::string>& args) {
  const auto has = [&](std::string_view flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  if (has(SIGNIN_STATE_SWITCH)) return SigninSwitch::State;
  if (has(SIGNOUT_SWITCH)) return SigninSwitch::SignOut;
  return SigninSwitch::None;
}

void stop_start(std::string_view message) {
  platform::write_error_line(message);
  std::exit(EXIT_FAILURE);
}

}  // namespace orvel::shell
