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
  OpenToOthers,  // group or others have more access than allowed
};

// What group and others may do in a directory that still counts as private.
enum class OthersMay {
  Nothing,  // no access at all
  Read,     // read and search but never write: what a default umask leaves
};

struct PrivateDirError {
  PrivateDirFault fault = PrivateDirFault::System;
  std::error_code system;
};

// Creates `dir` with access for this user only (its missing parents as the system creates them),
// or accepts an existing one only when it passes `check_private_dir`. Nothing is changed on a
// refused directory.
[[nodiscard]] std::expected<void, PrivateDirError> ensure_private_dir(
    const std::filesystem::path& dir, OthersMay others = OthersMay::Nothing);

// Whether `dir` is itself a directory (not a link to one) of this user to which group and others
// have no more access than `others`. Creates nothing.
[[nodiscard]] std::expected<void, PrivateDirError> check_private_dir(
    const std::filesystem::path& dir, OthersMay others = OthersMay::Nothing);

}  // namespace orvel::platform
