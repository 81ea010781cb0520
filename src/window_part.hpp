// The seam between the program's entry, which answers the sign-in switches, and its window part
// (framework backend, web engine, toolkit), which is reached only when a window will open.
#pragma once

#include <string>
#include <vector>

namespace orvel::shell {

// Hands the rest of the run to the window part: environment defaults, start address, the
// application and its event loop. Never returns: every path ends the process.
[[noreturn]] void run_window_part(std::vector<std::string> args);

// Inside the window part: what `run_window_part` leads to.
[[noreturn]] void desktop_main(std::vector<std::string> args);

// The window part's exported entry, when it is a shared module of the program.
inline constexpr char WINDOW_PART_ENTRY[] = "orvel_window_part_main";
using WindowPartEntry = void(std::vector<std::string>* args);

}  // namespace orvel::shell
