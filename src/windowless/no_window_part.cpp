// The window part of a build without a web view: a start that would open a window says that
// there is none.
#include "startup.hpp"
#include "window_part.hpp"

namespace orvel::shell {

void run_window_part(std::vector<std::string>) {
  stop_start(
      "this build of the Orvel desktop shell has no window: only --orvel-signin-state and "
      "--orvel-signout work");
}

}  // namespace orvel::shell
