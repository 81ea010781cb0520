#include "offline_page.hpp"

namespace orvel::shell {

// The offline page itself is not built yet; until it is, a failed navigation shows the engine's
// own error page.
void install_offline_page(OfflinePageCapture, deskview::PlatformWebView&) {}

}  // namespace orvel::shell
