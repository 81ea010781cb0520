// The backend-neutral part of the vault: the limits of the Windows credential apply everywhere.
#include <orvel/platform/vault.hpp>

#include <orvel/platform/unicode.hpp>

#include "vault_backend.hpp"

namespace orvel::platform {

namespace {

constexpr std::size_t MAX_USER_UNITS = 513;
constexpr std::size_t MAX_TARGET_UNITS = 32767;

std::optional<std::size_t> utf16_units(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

}  // namespace

std::optional<std::size_t> vault_secret_size(std::string_view text) {
  auto units = utf16_units(text);
  if (!units) return std::nullopt;
  return *units * 2;
}

std::expected<VaultEntry, VaultError> VaultEntry::open(std::string_view service,
                                                       std::string_view user) {
  // The Windows target name is "<user>.<service>".
  auto user_units = utf16_units(user);
  auto service_units = utf16_units(service);
  if (!user_units || !service_units || *user_units > MAX_USER_UNITS ||
      *user_units + 1 + *service_units > MAX_TARGET_UNITS) {
    return std::unexpected(VaultError{VaultErrorKind::BadName, "vault entry name is too long"});
  }
  return VaultEntry(std::string(service), std::string(user));
}

std::expected<std::string, VaultError> VaultEntry::get_secret() const {
  return vault_backend::get_secret(service_, user_);
}

std::expected<void, VaultError> VaultEntry::set_secret(std::string_view text) const {
  auto size = vault_secret_size(text);
  if (!size) return std::unexpected(VaultError{VaultErrorKind::BadSecret, "secret is not text"});
  if (*size > VAULT_SECRET_MAX_BYTES) {
    return std::unexpected(
        VaultError{VaultErrorKind::TooLong, "secret is too long for the credential vault"});
  }
  return vault_backend::set_secret(service_, user_, text);
}

std::expected<void, VaultError> VaultEntry::delete_entry() const {
  return vault_backend::delete_entry(service_, user_);
}

}  // namespace orvel::platform
