// The credential-vault entry that holds the shared record.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <orvel/platform/vault.hpp>
#include <orvel/signin/shared_record.hpp>

namespace orvel::signin {

struct VaultKey {
  std::string service;  // SIGNIN_VAULT_SERVICE
  std::string user;     // "shared"

  friend bool operator==(const VaultKey&, const VaultKey&) = default;
};

inline constexpr std::string_view SHARED_VAULT_USER = "shared";

// The credential store's description of a failure; never shown to the user.
struct VaultError {
  std::string message;
};

[[nodiscard]] VaultKey shared_vault_key();

// A fresh handle of the entry; nothing is cached between operations.
[[nodiscard]] std::expected<platform::VaultEntry, VaultError> open_vault_entry(const VaultKey& key);

// The stored record; nothing when there is no entry or it does not hold a valid record.
[[nodiscard]] std::expected<std::optional<SharedRecord>, VaultError> read_shared_record(
    const VaultKey& key);

// Creates or replaces the entry. A text over the vault's size limit fails and changes nothing.
[[nodiscard]] std::expected<void, VaultError> vault_store(const VaultKey& key,
                                                          std::string_view text);

// Removes the entry; a missing entry is success.
[[nodiscard]] std::expected<void, VaultError> vault_delete(const VaultKey& key);

}  // namespace orvel::signin
