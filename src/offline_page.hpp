// The page the main web view shows when the panel cannot be reached.
#pragma once

#include <string>
#include <string_view>

#include "deskview/window.hpp"

namespace orvel::shell {

struct OfflinePageCapture {
  std::string product_title;
  std::string start_address;  // the retry goes here, never to the address that failed
};

// Runs on the main thread against the main window's web view: from then on every failed
// top-level navigation shows the offline page in place of the engine's error page.
void install_offline_page(OfflinePageCapture capture, deskview::PlatformWebView& webview);

// The handler of a failed navigation: shows the offline page unless the navigation was
// cancelled, replaced or no failure of the page.
void render_offline_page(const OfflinePageCapture& capture, deskview::PlatformWebView& webview,
                         const deskview::LoadFailure& failure);

// The page's text for a title, an error status and the address that Retry and the timer open.
[[nodiscard]] std::string offline_page(std::string_view product_title, int status,
                                       std::string_view retry_address);

// "&", "<", ">" and the double quote as entities, in that order; the apostrophe stays.
[[nodiscard]] std::string escape_html(std::string_view text);

}  // namespace orvel::shell
