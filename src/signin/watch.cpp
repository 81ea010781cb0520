#include "signin/watch.hpp"

#include <thread>

#include <orvel/signin/log.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/signin_dir.hpp>

#include "orvel/platform/url.hpp"
#include "signin/last_seen.hpp"

namespace orvel::shell {

bool check_signed_out_elsewhere(const deskview::Window& window, const std::string& address) {
  // The directory afresh: its environment variables are read at every step. No lock.
  const std::int64_t marker = signin::read_signed_out_at(signin::signin_dir());
  if (marker > LAST_SEEN_SIGNED_OUT_AT.load()) {
    (void)LAST_SEEN_SIGNED_OUT_AT.exchange(marker);
    signin::log_line(
        "signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    (void)window.clear_browsing_data();
    if (auto url = platform::parse_url(address)) return window.navigate(*url).has_value();
  }
  return window.url().has_value();
}

void watch_signed_out_elsewhere(WatchContext context) {
  do {
    std::this_thread::sleep_for(SIGNIN_WATCH_INTERVAL);
  } while (check_signed_out_elsewhere(context.window, context.address));
}

void focus_recheck_hook(const WatchContext& context, const deskview::WindowEvent& event) {
  if (event.kind != deskview::WindowEvent::Kind::Focus || !event.focused) return;
  (void)check_signed_out_elsewhere(context.window, context.address);
}

void start_signin_watch(const deskview::Window& main_window, const std::string& start_address) {
  main_window.on_window_event(
      [context = WatchContext{main_window, start_address}](const deskview::WindowEvent& event) {
        focus_recheck_hook(context, event);
      });
  // Ends when the main web view stops answering, or with the process; nobody joins it.
  std::thread(watch_signed_out_elsewhere, WatchContext{main_window, start_address}).detach();
}

}  // namespace orvel::shell
