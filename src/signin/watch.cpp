#include "signin/watch.hpp"

namespace orvel::shell {

// The watcher and the focus re-check are not built yet: a sign-out elsewhere is noticed only when
// the panel itself notices it.
void start_signin_watch(const deskview::Window&, const std::string&) {}

}  // namespace orvel::shell
