#include "signin/start_session.hpp"

#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/handoff.hpp>
#include <orvel/signin/log.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/net.hpp>
#include <orvel/signin/shared_record.hpp>

#include "signin/last_seen.hpp"

namespace orvel::shell {

namespace {

// A failed call: 401/403 deletes the stored record, anything else leaves the vault alone.
StartOutcome call_failed(signin::NetError error, const signin::SigninContext& context,
                         const StartVault& vault) {
  if (error != signin::NetError::Refused) return StartOutcome::Offline;
  (void)vault.remove(context.vault_key);
  return StartOutcome::Refused;
}

// Everything from the lock to the hand-off address; the lock is released on return.
std::expected<std::string, StartOutcome> hand_off(const signin::SigninContext& context,
                                                  std::string_view start_address,
                                                  const StartVault& vault) {
  const auto lock = signin::acquire_device_lock(context.state_dir, context.lock_timeout);
  if (!lock) return std::unexpected(StartOutcome::Busy);

  const auto record = vault.read(context.vault_key);
  if (!record) return std::unexpected(StartOutcome::NoVault);
  if (!*record) return std::unexpected(StartOutcome::NoRecord);

  const auto tokens =
      signin::refresh_session(context.http, context.base_url, (*record)->refresh_token);
  if (!tokens) return std::unexpected(call_failed(tokens.error(), context, vault));

  const auto rotated = signin::new_shared_record((*record)->user_id, tokens->refresh_token);
  if (!rotated) return std::unexpected(StartOutcome::NoVault);
  if (!vault.store(context.vault_key, signin::shared_record_json(*rotated))) {
    return std::unexpected(StartOutcome::NoVault);
  }

  // From here on the vault holds the rotated token, whatever the ticket call gives.
  const auto ticket = signin::request_ticket(context.http, context.base_url, tokens->access_token);
  if (!ticket) return std::unexpected(call_failed(ticket.error(), context, vault));

  return signin::session_handoff_url(*ticket, signin::next_path(start_address), context.base_url);
}

}  // namespace

std::string_view start_outcome_code(StartOutcome outcome) {
  switch (outcome) {
    case StartOutcome::NoRecord:
      return "no-record";
    case StartOutcome::Refused:
      return "refused";
    case StartOutcome::Offline:
      return "offline";
    case StartOutcome::Busy:
      return "busy";
    case StartOutcome::NoVault:
      break;
  }
  return "no-vault";
}

std::optional<std::string> start_shared_session(const signin::SigninContext& context,
                                                std::string_view start_address,
                                                const StartVault& vault) {
  // Before the lock: a sign-out older than this launch is never acted on by the watcher.
  (void)LAST_SEEN_SIGNED_OUT_AT.exchange(signin::read_signed_out_at(context.state_dir));

  auto address = hand_off(context, start_address, vault);
  if (!address) {
    signin::log_line("start: own sign-in (" + std::string(start_outcome_code(address.error())) +
                     ")");
    return std::nullopt;
  }
  signin::log_line("start: shared session \u2192 ticket hand-off");
  return std::move(*address);
}

std::optional<std::string> start_shared_session(std::string_view start_address) {
  return start_shared_session(signin::make_signin_context(), start_address, StartVault{});
}

}  // namespace orvel::shell
