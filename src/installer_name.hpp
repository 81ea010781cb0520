// Names of downloaded installers: what is kept of the page's file name, and the installer kind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "orvel/platform/installer_signature.hpp"

namespace orvel::shell {

inline constexpr std::size_t INSTALLER_NAME_MAX = 128;

// The last path component (after '/' or '\'), only A-Z a-z 0-9 . _ - kept, dots trimmed from both
// ends; nothing when that leaves an empty name or one over INSTALLER_NAME_MAX bytes.
[[nodiscard]] std::optional<std::string> sanitize_installer_name(std::string_view filename);

// The kind by the ASCII lower-cased ending, tested ".exe", ".msi", ".appimage", ".deb" in that
// order; nothing for another ending.
[[nodiscard]] std::optional<platform::InstallerKind> installer_suffix_kind(std::string_view name);

// The kind an installer is started as: a name with none of the endings is handed to the opener.
[[nodiscard]] platform::InstallerKind installer_kind(std::string_view name);

}  // namespace orvel::shell
