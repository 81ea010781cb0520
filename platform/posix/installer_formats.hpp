// The installer formats whose signature travels inside the file.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "orvel/platform/installer_signature.hpp"

namespace orvel::platform::posix {

// An ELF whose `.sha256_sig` section signs the SHA-256 digest (64 lower-case hex digits) of the
// whole file read with the `.sha256_sig` and `.sig_key` sections as zeros.
[[nodiscard]] std::expected<void, TrustError> verify_appimage(const std::filesystem::path& path,
                                                              std::string_view pinned_key);

// An ar archive whose `_gpgorigin` member signs `debian-binary`, `control.tar.*` and `data.tar.*`
// concatenated in the archive's order.
[[nodiscard]] std::expected<void, TrustError> verify_deb(const std::filesystem::path& path,
                                                         std::string_view pinned_key);

}  // namespace orvel::platform::posix
