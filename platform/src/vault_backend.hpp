// What each vault backend provides; `VaultEntry` checks names and sizes before calling it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <orvel/platform/vault.hpp>

namespace orvel::platform::vault_backend {

[[nodiscard]] std::expected<std::string, VaultError> get_secret(std::string_view service,
                                                                std::string_view user);
[[nodiscard]] std::expected<void, VaultError> set_secret(std::string_view service,
                                                         std::string_view user,
                                                         std::string_view text);
[[nodiscard]] std::expected<void, VaultError> delete_entry(std::string_view service,
                                                           std::string_view user);

}  // namespace orvel::platform::vault_backend
