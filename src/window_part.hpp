// The seam between the program's main routine, which answers the sign-in switches, and its
// window part (framework backend, web engine, toolkit), reached only when a window will open.
#pragma once

#include <string>
#include <vector>

namespace orvel::shell {

// Hands the rest of the run to the window part: environment defaults, start address, the
// application and its event loop. Never returns: every path ends the process.
[[noreturn]] void run_window_part(std::vector<std::string> args);

// Inside the window part: what `run_window_part` leads to.
[[noreturn]] void desktop_main(std::vector<std::string> args);

}  // namespace orvel::shell
