#include "orvel/signin/operations.hpp"

#include <orvel/platform/unicode.hpp>
#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/log.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/shared_record.hpp>
#include <orvel/signin/signin_dir.hpp>
#include <orvel/signin/vault.hpp>

namespace orvel::signin {

namespace {

SigninFailure failure_from(NetError error) {
  switch (error) {
    case NetError::Refused:
      return SigninFailure::Refused;
    case NetError::Unavailable:
      return SigninFailure::Unavailable;
    case NetError::BadReply:
      break;
  }
  return SigninFailure::BadReply;
}

std::expected<void, SigninFailure> store_session(const SigninContext& context,
                                                 const ClientSession& session) {
  // The session's access token is not kept.
  const auto record = new_shared_record(session.user_id, session.refresh_token);
  if (!record) return std::unexpected(SigninFailure::NoVault);
  if (!vault_store(context.vault_key, shared_record_json(*record))) {
    return std::unexpected(SigninFailure::NoVault);
  }
  return {};
}

// Runs `work` holding the device lock; the lock is released before the result is returned.
template <class Work>
auto under_device_lock(const SigninContext& context, Work work) -> decltype(work()) {
  const auto lock = acquire_device_lock(context.state_dir, context.lock_timeout);
  if (!lock) return std::unexpected(SigninFailure::Busy);
  return work();
}

// Stores the session that `ticket` opens, under the lock; nothing is stored when a call fails.
std::expected<void, SigninFailure> exchange_and_store(const SigninContext& context,
                                                      std::string_view ticket) {
  const auto session = exchange_ticket(context.http, context.base_url, ticket);
  if (!session) return std::unexpected(failure_from(session.error()));
  return store_session(context, *session);
}

void log_outcome(std::string_view operation, const std::expected<void, SigninFailure>& result) {
  std::string message(operation);
  message += ": ";
  message +=
      result ? std::string_view("shared record written") : signin_failure_code(result.error());
  log_line(message);
}

bool blank(std::string_view text) {
  return platform::trim_white_space(text).empty();
}

}  // namespace

std::string_view signin_failure_code(SigninFailure failure) {
  switch (failure) {
    case SigninFailure::Busy:
      return "busy";
    case SigninFailure::Refused:
      return "refused";
    case SigninFailure::NoVault:
      return "no-vault";
    case SigninFailure::BadToken:
      return "bad-token";
    case SigninFailure::BadTicket:
      return "bad-ticket";
    case SigninFailure::Unavailable:
      return "unavailable";
    case SigninFailure::BadReply:
      break;
  }
  return "bad-reply";
}

std::expected<void, SigninFailure> mint_shared_record(const SigninContext& context,
                                                      std::string_view access_token) {
  // The token travels as received; the trimmed view only tells a blank one.
  const auto result = [&]() -> std::expected<void, SigninFailure> {
    if (blank(access_token)) return std::unexpected(SigninFailure::BadToken);
    return under_device_lock(context, [&]() -> std::expected<void, SigninFailure> {
      const auto ticket = request_ticket(context.http, context.base_url, access_token);
      if (!ticket) return std::unexpected(failure_from(ticket.error()));
      return exchange_and_store(context, *ticket);
    });
  }();
  log_outcome("mint", result);
  return result;
}

std::expected<void, SigninFailure> adopt_shared_record(const SigninContext& context,
                                                       std::string_view ticket) {
  const auto result = [&]() -> std::expected<void, SigninFailure> {
    if (blank(ticket)) return std::unexpected(SigninFailure::BadTicket);
    return under_device_lock(context, [&] { return exchange_and_store(context, ticket); });
  }();
  log_outcome("adopt", result);
  return result;
}

std::expected<bool, SigninFailure> sign_out_shared(const SigninContext& context) {
  return under_device_lock(context, [&]() -> std::expected<bool, SigninFailure> {
    const auto record = read_shared_record(context.vault_key);
    if (!record) return std::unexpected(SigninFailure::NoVault);
    // Whatever the platform says, this machine signs out.
    if (*record) logout_session(context.http, context.base_url, (*record)->refresh_token);
    if (!vault_delete(context.vault_key)) return std::unexpected(SigninFailure::NoVault);
    (void)prepare_signin_dir(context.state_dir);
    write_signed_out_marker(context.state_dir);
    return record->has_value();
  });
}

std::expected<bool, SigninFailure> forget_shared_record(const SigninContext& context) {
  const auto result = sign_out_shared(context);
  if (!result) {
    log_line(std::string("forget: ") + std::string(signin_failure_code(result.error())));
  } else {
    log_line(*result ? "forget: record removed" : "forget: no record");
  }
  return result;
}

std::expected<void, SigninFailure> mint_shared_record(std::filesystem::path state_dir,
                                                      std::string access_token) {
  return mint_shared_record(make_signin_context(std::move(state_dir)), access_token);
}

std::expected<void, SigninFailure> adopt_shared_record(std::filesystem::path state_dir,
                                                       std::string ticket) {
  return adopt_shared_record(make_signin_context(std::move(state_dir)), ticket);
}

std::expected<bool, SigninFailure> forget_shared_record(std::filesystem::path state_dir) {
  return forget_shared_record(make_signin_context(std::move(state_dir)));
}

}  // namespace orvel::signin
