// The program of a build without a web view: the sign-in switches answer as in every build, and
// any other start says that there is no window.
#include <cstdio>
#include <cstdlib>

#include "orvel/platform/args.hpp"
#include "orvel/platform/stdio_mode.hpp"
#include "signin/switches.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  using namespace orvel;
  // The answers end with a bare line feed on every system.
  platform::set_binary_stdio();
  auto args = platform::argument_list(argc, argv);
  if (!args) {
    std::fprintf(stderr, "%s\n", args.error().message.c_str());
    return EXIT_FAILURE;
  }
  if (const auto which = shell::scan_signin_switches(*args); which != shell::SigninSwitch::None) {
    return shell::run_signin_switch(which);
  }
  std::fputs(
      "this build of the Orvel desktop shell has no window: only --orvel-signin-state and "
      "--orvel-signout work\n",
      stderr);
  return EXIT_FAILURE;
}
