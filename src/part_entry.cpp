// The entry of each part of the program built as a shared module: the main routine.
#include <type_traits>

#include "orvel/platform/program_part.hpp"
#include "shell_main.hpp"

extern "C" [[noreturn]] void orvel_part_main(int argc, char** argv) {
  orvel::shell::shell_main(argc, argv);
}

static_assert(std::is_same_v<decltype(orvel_part_main), orvel::platform::ProgramPartEntry>);
