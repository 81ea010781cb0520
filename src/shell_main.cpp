#include "shell_main.hpp"

#include <cstdio>
#include <cstdlib>

#include "orvel/platform/args.hpp"
#include "signin/switches.hpp"
#include "startup.hpp"
#include "window_part.hpp"

namespace orvel::shell {

void shell_main(int argc, char** argv) {
  auto args = platform::argument_list(argc, argv);
  if (!args) {
    std::fprintf(stderr, "%s\n", args.error().message.c_str());
    std::exit(EXIT_FAILURE);
  }

  // Decided before any toolkit or engine library is loaded.
  if (const SigninSwitch which = scan_signin_switches(*args); which != SigninSwitch::None) {
    std::exit(run_signin_switch(which));
  }
  run_window_part(*std::move(args));
}

}  // namespace orvel::shell
