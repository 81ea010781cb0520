// The sign-in start at launch: may turn the start address into a signed-in hand-off address.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <orvel/signin/signin_context.hpp>
#include <orvel/signin/vault.hpp>

namespace orvel::shell {

// Why no hand-off took place.
enum class StartOutcome { NoRecord, Refused, Offline, Busy, NoVault };

// "no-record", "refused", "offline", "busy", "no-vault".
[[nodiscard]] std::string_view start_outcome_code(StartOutcome outcome);

// The vault operations the start uses; tests put failing ones in their place.
struct StartVault {
  std::expected<std::optional<signin::SharedRecord>, signin::VaultError> (*read)(
      const signin::VaultKey&) = signin::read_shared_record;
  std::expected<void, signin::VaultError> (*store)(const signin::VaultKey&,
                                                   std::string_view) = signin::vault_store;
  std::expected<void, signin::VaultError> (*remove)(const signin::VaultKey&) = signin::vault_delete;
};

// The hand-off address for the main window's first navigation, or nothing. Writes exactly one
// "start: ..." log line. Runs on the main thread before any window exists.
[[nodiscard]] std::optional<std::string> start_shared_session(std::string_view start_address);
// The same with a context and vault of the caller's.
[[nodiscard]] std::optional<std::string> start_shared_session(const signin::SigninContext& context,
                                                              std::string_view start_address,
                                                              const StartVault& vault);

}  // namespace orvel::shell
