#include <orvel/signin/vault.hpp>

#include <orvel/settings.hpp>

namespace orvel::signin {

namespace {

VaultError error_of(platform::VaultError error) {
  return VaultError{std::move(error.message)};
}

}  // namespace

VaultKey shared_vault_key() {
  return VaultKey{std::string(settings::SIGNIN_VAULT_SERVICE), std::string(SHARED_VAULT_USER)};
}

std::expected<platform::VaultEntry, VaultError> open_vault_entry(const VaultKey& key) {
  auto entry = platform::VaultEntry::open(key.service, key.user);
  if (!entry) return std::unexpected(error_of(std::move(entry.error())));
  return std::move(*entry);
}

std::expected<std::optional<SharedRecord>, VaultError> read_shared_record(const VaultKey& key) {
  auto entry = open_vault_entry(key);
  if (!entry) return std::unexpected(std::move(entry.error()));
  auto secret = entry->get_secret();
  if (!secret) {
    if (secret.error().kind == platform::VaultErrorKind::NoEntry) return std::nullopt;
    return std::unexpected(error_of(std::move(secret.error())));
  }
  return shared_record_from_json(*secret);
}

std::expected<void, VaultError> vault_store(const VaultKey& key, std::string_view text) {
  auto entry = open_vault_entry(key);
  if (!entry) return std::unexpected(std::move(entry.error()));
  auto stored = entry->set_secret(text);
  if (!stored) return std::unexpected(error_of(std::move(stored.error())));
  return {};
}

std::expected<void, VaultError> vault_delete(const VaultKey& key) {
  auto entry = open_vault_entry(key);
  if (!entry) return std::unexpected(std::move(entry.error()));
  auto deleted = entry->delete_entry();
  if (!deleted && deleted.error().kind != platform::VaultErrorKind::NoEntry) {
    return std::unexpected(error_of(std::move(deleted.error())));
  }
  return {};
}

}  // namespace orvel::signin
