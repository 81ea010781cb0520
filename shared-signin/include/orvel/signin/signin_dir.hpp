// Where the shared sign-in state lives. The name and the hash are shared with every desktop
// shell of the platform on the machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::signin {

inline constexpr std::string_view SIGNIN_DIR_PREFIX = "orvel-signin-";

// ORVEL_SIGNIN_DIR when set and not empty (used as it is); else XDG_RUNTIME_DIR (when set and not
// empty) or the system temporary directory, joined with `signin_dir_name(home_hash())`.
// Computed afresh at every call; never fails and creates nothing.
[[nodiscard]] std::filesystem::path signin_dir();

// The 32-bit hash of the UTF-8 bytes of HOME (no bytes when HOME is missing or not Unicode).
[[nodiscard]] std::uint32_t home_hash();
[[nodiscard]] std::uint32_t home_hash_of(std::string_view bytes);

// "orvel-signin-" and the hash as 8 lower-case hexadecimal digits.
[[nodiscard]] std::string signin_dir_name(std::uint32_t hash);

}  // namespace orvel::signin
