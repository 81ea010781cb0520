// The credential vault: one secret text per (service, user) entry. Windows: a generic credential
// of the Credential Manager; POSIX: an item of the Secret Service.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvel::platform {

enum class VaultErrorKind {
  NoEntry,      // the vault holds no entry of that name
  BadName,      // service or user beyond the vault's name limits
  TooLong,      // the secret exceeds VAULT_SECRET_MAX_BYTES; nothing was written
  BadSecret,    // the stored secret is not a valid text
  Unreachable,  // no vault service to talk to (no session bus, no keyring), or it did not answer
  Locked,       // the vault or the entry is locked; unlocking is the vault's own prompt
  Failed,       // the vault refused the operation
};

struct VaultError {
  VaultErrorKind kind;
  std::string message;  // the vault's own description
};

// The Windows credential's limit (2,560 bytes of UTF-16), enforced by every backend so that a
// secret storable on one system is storable on all.
inline constexpr std::size_t VAULT_SECRET_MAX_BYTES = 2560;

// Bytes of `text` as UTF-16; nothing when `text` is not valid UTF-8.
[[nodiscard]] std::optional<std::size_t> vault_secret_size(std::string_view text);

class VaultEntry {
 public:
  // Checks the names against the vault's limits; contacts nothing.
  [[nodiscard]] static std::expected<VaultEntry, VaultError> open(std::string_view service,
                                                                  std::string_view user);

  [[nodiscard]] const std::string& service() const { return service_; }
  [[nodiscard]] const std::string& user() const { return user_; }

  // Each call blocks for a bounded time; an unreachable vault is an error, never a hang.
  [[nodiscard]] std::expected<std::string, VaultError> get_secret() const;
  // Creates the entry or replaces its secret; afterwards `get_secret` reads this secret.
  [[nodiscard]] std::expected<void, VaultError> set_secret(std::string_view text) const;
  // NoEntry when there was none.
  [[nodiscard]] std::expected<void, VaultError> delete_entry() const;

 private:
  VaultEntry(std::string service, std::string user)
      : service_(std::move(service)), user_(std::move(user)) {}
  std::string service_;
  std::string user_;
};

}  // namespace orvel::platform
