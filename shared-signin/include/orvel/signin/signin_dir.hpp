// Where the shared sign-in state lives. The name and the hash are shared with every desktop
// shell of the platform on the machine.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvel::signin {

inline constexpr std::string_view SIGNIN_DIR_PREFIX = "orvel-signin-";

// ORVEL_SIGNIN_DIR when set and not empty (used as it is); else XDG_RUNTIME_DIR (when set and not
// empty) or the system temporary directory, joined with `signin_dir_name(home_hash())`.
// Computed afresh at every call; never fails and creates nothing.
[[nodiscard]] std::filesystem::path signin_dir();

// Creates the state directory (with missing parents) and checks that it can hold the state: one
// named by ORVEL_SIGNIN_DIR is the user's choice and taken as it is; a computed one may stand
// where every user can write (the system temporary directory), so it is made with mode 0700 and
// must pass `signin_dir_trusted`.
[[nodiscard]] std::expected<void, std::error_code> prepare_signin_dir(
    const std::filesystem::path& dir);

// True for the directory that ORVEL_SIGNIN_DIR names, and for any other directory that is itself
// a directory (not a link) of this user that nobody else can write to.
[[nodiscard]] bool signin_dir_trusted(const std::filesystem::path& dir);

// The 32-bit hash of the UTF-8 bytes of HOME (no bytes when HOME is missing or not Unicode).
[[nodiscard]] std::uint32_t home_hash();
[[nodiscard]] std::uint32_t home_hash_of(std::string_view bytes);

// "orvel-signin-" and the hash as 8 lower-case hexadecimal digits.
[[nodiscard]] std::string signin_dir_name(std::uint32_t hash);

}  // namespace orvel::signin
