#include "signin/commands.hpp"

#include <optional>
#include <utility>

#include <orvel/signin/log.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/operations.hpp>
#include <orvel/signin/signin_dir.hpp>
#include <orvel/signin/vault.hpp>

#include "deskview/args.hpp"
#include "orvel/platform/url.hpp"
#include "orvel/settings.hpp"
#include "own_page.hpp"
#include "signin/blocking_task.hpp"
#include "signin/enabled.hpp"
#include "signin/last_seen.hpp"

namespace orvel::shell {

namespace {

namespace args = deskview::args;

constexpr const char* NOT_OWN_PAGE = "no";
constexpr const char* NO_RESULT = "worker";

// The record work of mint or share: true, or the failure's code text.
template <auto Operation>
asio::awaitable<deskview::TaskResult> store_record(deskview::Invoke& call, std::string_view key) {
  auto decoded = args::read(call, args::CallerWindow{}, args::Text{key});
  if (!decoded) co_return std::unexpected(decoded.error());
  auto& [window, text] = *decoded;
  if (!is_own_page(window)) co_return std::unexpected(NOT_OWN_PAGE);
  if (!shared_signin_enabled()) co_return false;
  // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
  auto work = [dir = signin::signin_dir(), text = std::move(text)]() mutable {
    return Operation(std::move(dir), std::move(text));
  };
  auto result = co_await await_blocking(call.app(), std::move(work));
  if (!result) co_return std::unexpected(NO_RESULT);
  if (!*result)
    co_return std::unexpected(std::string(signin::signin_failure_code(result->error())));
  co_return true;
}

std::expected<void, signin::SigninFailure> mint(std::filesystem::path dir, std::string access) {
  return signin::mint_shared_record(std::move(dir), std::move(access));
}
std::expected<void, signin::SigninFailure> adopt(std::filesystem::path dir, std::string ticket) {
  return signin::adopt_shared_record(std::move(dir), std::move(ticket));
}

deskview::TaskResult reply(std::expected<bool, std::string> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return *result;
}

}  // namespace

deskview::TaskResult orvel_signin_state(deskview::Invoke& call) {
  auto window = args::window(call);
  if (!window) return std::unexpected(window.error());
  if (!is_own_page(*window)) return std::unexpected(NOT_OWN_PAGE);
  bool signed_in = false;
  if (shared_signin_enabled()) {
    // A vault that cannot be read counts as signed out.
    const auto record = signin::read_shared_record(signin::shared_vault_key());
    signed_in = record.has_value() && record->has_value();
  }
  return deskview::Json{{"signed_in", signed_in}};
}

asio::awaitable<deskview::TaskResult> orvel_signin_mint(deskview::Invoke& call) {
  co_return co_await store_record<mint>(call, "access");
}

asio::awaitable<deskview::TaskResult> orvel_signin_share(deskview::Invoke& call) {
  co_return co_await store_record<adopt>(call, "ticket");
}

asio::awaitable<std::expected<bool, std::string>> forget_shared_session(
    const deskview::AppHandle& app) {
  if (!shared_signin_enabled()) co_return false;
  auto work = [dir = signin::signin_dir()]() mutable {
    return signin::forget_shared_record(std::move(dir));
  };
  auto result = co_await await_blocking(app, std::move(work));
  if (!result) co_return std::unexpected(NO_RESULT);
  if (!*result)
    co_return std::unexpected(std::string(signin::signin_failure_code(result->error())));
  co_return **result;
}

asio::awaitable<deskview::TaskResult> orvel_signin_forget(deskview::Invoke& call) {
  // Any page the capability admits may sign out; this process's watcher then follows the marker.
  co_return reply(co_await forget_shared_session(call.app()));
}

asio::awaitable<deskview::TaskResult> orvel_signin_forget_here(deskview::Invoke& call) {
  auto window = args::window(call);
  if (!window) co_return std::unexpected(window.error());
  if (!is_own_page(*window)) co_return std::unexpected(NOT_OWN_PAGE);
  auto forgotten = co_await forget_shared_session(call.app());
  if (!forgotten) co_return std::unexpected(std::move(forgotten.error()));

  // The marker this sign-out wrote is acted on here, not again by the watcher.
  (void)LAST_SEEN_SIGNED_OUT_AT.exchange(signin::read_signed_out_at(signin::signin_dir()));
  signin::log_line("forget: this app clears its cookies now");
  (void)window->clear_browsing_data();
  // The built-in address, also when the command line gave another start address.
  if (auto start = platform::parse_url(settings::START_ADDRESS)) (void)window->navigate(*start);
  co_return *forgotten;
}

}  // namespace orvel::shell
