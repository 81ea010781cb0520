// The command-line sign-in switches: report the shared sign-in state, or sign out.
#pragma once

#include "startup.hpp"

namespace orvel::shell {

// Carries out the switch and gives the process's exit code. Needs no display and builds no
// framework object.
[[nodiscard]] int run_signin_switch(SigninSwitch which);

}  // namespace orvel::shell
