#include "signin/start_session.hpp"

namespace orvel::shell {

// The launch hand-off is not built yet: the window opens on the start address and the panel
// shows its own sign-in.
std::optional<std::string> start_shared_session(std::string_view) {
  return std::nullopt;
}

}  // namespace orvel::shell
