// The page the main web view shows when the panel cannot be reached.
#pragma once

#include <string>

#include "deskview/window.hpp"

namespace orvel::shell {

struct OfflinePageCapture {
  std::string product_title;
  std::string start_address;
};

// Runs on the main thread against the main window's web view.
void install_offline_page(OfflinePageCapture capture, deskview::PlatformWebView& webview);

}  // namespace orvel::shell
