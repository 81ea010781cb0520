// The program's main routine.
#pragma once

namespace orvel::shell {

// Never returns: every path ends the process.
[[noreturn]] void shell_main(int argc, char** argv);

}  // namespace orvel::shell
