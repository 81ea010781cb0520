// Directories under the shared temporary directory that only this user can reach.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace orvel::platform {

enum class PrivateDirFault {
  System,        // `system` says what failed
  SymbolicLink,  // the path is a symbolic link
  NotDirectory,  // something else than a directory stands there
  ForeignOwner,  // owned by another user
  OpenToOthers,  // group or others have some access
};

struct PrivateDirError {
  PrivateDirFault fault = PrivateDirFault::System;
  std::error_code system;
};

// Creates `dir` with access for this user only (its missing parents as the system creates them),
// or accepts an existing one only when it is a real directory of this user that nobody else can
// reach. Nothing is changed on a refused directory.
[[nodiscard]] std::expected<void, PrivateDirError> ensure_private_dir(
    const std::filesystem::path& dir);

}  // namespace orvel::platform
