#include "shell_main.hpp"

#include <cstdio>
#include <cstdlib>

#include "orvel/platform/args.hpp"
#include "orvel/platform/stdio_mode.hpp"
#include "signin/switches.hpp"
#include "startup.hpp"
#include "window_part.hpp"

namespace orvel::shell {

void shell_main(int argc, char** argv) {
  // The answer lines end with a bare line feed on every system.
  platform::set_binary_stdio();
  auto args = platform::argument_list(argc, argv);
  if (!args) stop_start(args.error().message);

  // Decided before any toolkit or engine library is loaded.
  if (const SigninSwitch which = scan_signin_switches(*args); which != SigninSwitch::None) {
    std::exit(run_signin_switch(which));
  }
  run_window_part(*std::move(args));
}

}  // namespace orvel::shell
