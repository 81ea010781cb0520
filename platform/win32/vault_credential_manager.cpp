// The vault on the Windows Credential Manager: one generic credential per entry, target name
// "<user>.<service>", the secret as UTF-16LE without terminator, kept beyond the logon session.
#include <windows.h>
// After windows.h, which it needs.
#include <wincred.h>

#include <memory>

#include "vault_backend.hpp"
#include "wide.hpp"

namespace orvel::platform::vault_backend {

namespace {

std::wstring target_name(std::string_view service, std::string_view user) {
  return win32::to_wide(std::string(user) + "." + std::string(service));
}

VaultError error_of(DWORD code) {
  VaultErrorKind kind = VaultErrorKind::Failed;
  if (code == ERROR_NOT_FOUND) kind = VaultErrorKind::NoEntry;
  if (code == ERROR_NO_SUCH_LOGON_SESSION) kind = VaultErrorKind::Unreachable;
  return VaultError{kind, win32::error_text(code)};
}

struct CredFree {
  void operator()(CREDENTIALW* credential) const { ::CredFree(credential); }
};

}  // namespace

std::expected<std::string, VaultError> get_secret(std::string_view service, std::string_view user) {
  CREDENTIALW* raw = nullptr;
  if (!::CredReadW(target_name(service, user).c_str(), CRED_TYPE_GENERIC, 0, &raw)) {
    return std::unexpected(error_of(::GetLastError()));
  }
  const std::unique_ptr<CREDENTIALW, CredFree> credential(raw);
  const DWORD size = credential->CredentialBlobSize;
  if (size % 2 != 0) {
    return std::unexpected(
        VaultError{VaultErrorKind::BadSecret, "the stored secret has an odd number of bytes"});
  }
  std::wstring units(size / 2, L'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Little-endian, whatever the blob's alignment.
    const BYTE* pair = credential->CredentialBlob + 2 * i;
    units[i] = static_cast<wchar_t>(pair[0] | (pair[1] << 8));
  }
  auto text = win32::to_utf8(units);
  if (!text) {
    return std::unexpected(
        VaultError{VaultErrorKind::BadSecret, "the stored secret is not UTF-16"});
  }
  return *std::move(text);
}

std::expected<void, VaultError> set_secret(std::string_view service, std::string_view user,
                                           std::string_view text) {
  std::wstring target = target_name(service, user);
  std::wstring user_name = win32::to_wide(user);
  const std::wstring units = win32::to_wide(text);
  std::basic_string<BYTE> blob;
  blob.reserve(units.size() * 2);
  for (const wchar_t unit : units) {
    blob.push_back(static_cast<BYTE>(unit & 0xFF));
    blob.push_back(static_cast<BYTE>(unit >> 8));
  }
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = blob.data();
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  credential.UserName = user_name.data();
  if (!::CredWriteW(&credential, 0)) return std::unexpected(error_of(::GetLastError()));
  return {};
}

std::expected<void, VaultError> delete_entry(std::string_view service, std::string_view user) {
  if (!::CredDeleteW(target_name(service, user).c_str(), CRED_TYPE_GENERIC, 0)) {
    return std::unexpected(error_of(::GetLastError()));
  }
  return {};
}

}  // namespace orvel::platform::vault_backend
