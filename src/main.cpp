// The program's entry. It links the C library alone and decides on the sign-in switches before
// anything else is loaded: a switch is answered by the switch part (platform layer and sign-in
// library), every other run by the window part (framework backend, web engine, toolkit).
#include "orvel/platform/program_part.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  bool a_switch = false;
  for (int i = 0; i < argc; ++i) a_switch = a_switch || orvel::shell::is_signin_switch(argv[i]);
  orvel::platform::run_program_part(a_switch ? ORVEL_SWITCH_PART_FILE : ORVEL_WINDOW_PART_FILE,
                                    ORVEL_PART_INSTALLED_DIR, argc, argv);
}
