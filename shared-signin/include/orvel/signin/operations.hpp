// The operations that change the shared record: mint, adopt and sign-out. Each holds the device
// lock across its vault and network work.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <orvel/signin/net.hpp>
#include <orvel/signin/signin_context.hpp>

namespace orvel::signin {

enum class SigninFailure {
  Busy,     // the device lock was not taken
  Refused,  // the platform answered 401 or 403
  NoVault,  // the vault failed, or the session failed the record's checks
  // The fixed texts of the "other" kind:
  BadToken,
  BadTicket,
  Unavailable,
  BadReply,
};

// "busy", "refused", "no-vault", "bad-token", "bad-ticket", "unavailable", "bad-reply".
[[nodiscard]] std::string_view signin_failure_code(SigninFailure failure);

// An access token the page holds -> ticket -> session -> stored record. Logs "mint: ...".
[[nodiscard]] std::expected<void, SigninFailure> mint_shared_record(const SigninContext& context,
                                                                    std::string_view access_token);
// The task body: builds its own context with `state_dir` on the calling thread.
[[nodiscard]] std::expected<void, SigninFailure> mint_shared_record(std::filesystem::path state_dir,
                                                                    std::string access_token);

// A one-time ticket the page received -> session -> stored record. Logs "adopt: ...".
[[nodiscard]] std::expected<void, SigninFailure> adopt_shared_record(const SigninContext& context,
                                                                     std::string_view ticket);
[[nodiscard]] std::expected<void, SigninFailure> adopt_shared_record(
    std::filesystem::path state_dir, std::string ticket);

// Logs the record's session out everywhere, deletes the record and raises the sign-out marker.
// Whether a record existed; fails only with Busy or NoVault. Logs nothing.
[[nodiscard]] std::expected<bool, SigninFailure> sign_out_shared(const SigninContext& context);

// `sign_out_shared` for the page, with the "forget: ..." log line.
[[nodiscard]] std::expected<bool, SigninFailure> forget_shared_record(const SigninContext& context);
[[nodiscard]] std::expected<bool, SigninFailure> forget_shared_record(
    std::filesystem::path state_dir);

}  // namespace orvel::signin
