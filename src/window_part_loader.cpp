// In the switch part, the window part is another module of the program. The entry sends every
// run without a switch there directly; this keeps the main routine whole for any other caller.
#include "orvel/platform/program_part.hpp"
#include "window_part.hpp"

namespace orvel::shell {

void run_window_part(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  orvel::platform::run_program_part(ORVEL_WINDOW_PART_FILE, ORVEL_PART_INSTALLED_DIR,
                                    static_cast<int>(args.size()), argv.data());
}

}  // namespace orvel::shell
