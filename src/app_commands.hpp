// The app-ready signal and the gate commands that show the window.
#pragma once

#include "deskview/async.hpp"
#include "deskview/invoke.hpp"

namespace orvel::shell {

[[nodiscard]] deskview::TaskResult orvel_app_ready(deskview::Invoke& call);
// orvel_gate_open and orvel_gate_show share this body.
[[nodiscard]] deskview::TaskResult orvel_gate_show(deskview::Invoke& call);

}  // namespace orvel::shell
