#include "setup.hpp"

#include <optional>

#include "boot_language.hpp"
#include "desktop_bridge.hpp"
#include "deskview/window_builder.hpp"
#include "main_init_script.hpp"
#include "offline_page.hpp"
#include "orvel/platform/url.hpp"
#include "orvel/signin/log.hpp"
#include "signin/enabled.hpp"
#include "signin/start_session.hpp"
#include "signin/watch.hpp"
#include "startup.hpp"
#include "update_slot.hpp"

namespace orvel::shell {

namespace {

std::expected<deskview::WindowUrl, deskview::Error> first_window_url(
    const std::string& first_address) {
  if (!starts_with_http(first_address)) return deskview::WindowUrl::app_file("index.html");
  auto url = platform::parse_url(first_address);
  // Unreachable with the addresses start-up accepts; a broken invariant ends the start.
  if (!url) {
    return std::unexpected(deskview::Error(
        deskview::ErrorCode::InvalidWindow,
        "invalid start address: " + std::string(platform::url_error_text(url.error()))));
  }
  return deskview::WindowUrl::external(std::move(*url));
}

}  // namespace

bool starts_with_http(std::string_view address) {
  return address.starts_with("http");
}

std::expected<void, deskview::Error> setup_app(SetupCapture capture, deskview::App& app) {
  app.manage(UpdateSlot{});

  std::string first_address;
  if (shared_signin_enabled()) {
    first_address = start_shared_session(capture.start_address).value_or(capture.start_address);
  } else {
    signin::log_line("start: off");
    first_address = capture.start_address;
  }
  auto first_url = first_window_url(first_address);
  if (!first_url) return std::unexpected(std::move(first_url.error()));

  const deskview::AppSettings& config = app.config();
  const std::string boot_lang =
      boot_language(config.publisher, config.identifier, config.product_name);

  auto main_window =
      deskview::WindowBuilder(app.handle(), "main", std::move(*first_url))
          .title(capture.product_title)
          .inner_size(1280, 800)
          .min_inner_size(480, 360)
          .maximized(true)
          .visible(true)
          .drag_drop(false)
          .initialization_script(
              main_init_script(capture.start_address, boot_lang, desktop_bridge_script()), true)
          .build();
  if (!main_window) return std::unexpected(std::move(main_window.error()));

  if (starts_with_http(capture.start_address)) {
    OfflinePageCapture offline{product_title(), capture.start_address};
    // A failure to queue leaves the engine's own error page in place.
    (void)main_window->with_webview(
        [offline = std::move(offline)](deskview::PlatformWebView& webview) mutable {
          install_offline_page(std::move(offline), webview);
        });
  }

  if (shared_signin_enabled()) start_signin_watch(*main_window, capture.start_address);
  return {};
}

}  // namespace orvel::shell
