// In the window part itself, the window part is at hand.
#include "window_part.hpp"

namespace orvel::shell {

void run_window_part(std::vector<std::string> args) {
  desktop_main(std::move(args));
}

}  // namespace orvel::shell
