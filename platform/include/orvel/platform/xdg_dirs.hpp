// Where the desktop keeps a user's directories: the XDG base directories and user-dirs.dirs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::platform {

inline constexpr std::string_view home_variable = "HOME";
inline constexpr std::string_view runtime_dir_variable = "XDG_RUNTIME_DIR";

enum class XdgHome : std::uint8_t { Config, Data, Cache, Bin };

// The variable that names the directory, and its place under the home directory when that
// variable is unset or not absolute.
struct XdgHomeSource {
  std::string_view variable;
  std::string_view under_home;
};

[[nodiscard]] XdgHomeSource xdg_home_source(XdgHome which);

enum class XdgUserDir : std::uint8_t {
  Music,
  Documents,
  Download,
  Pictures,
  PublicShare,
  Videos,
  Desktop,
  Templates,
};

// The directory that user-dirs.dirs in `config_dir` names ("$HOME" replaced by `home`; the last
// entry wins); the desktop falls back to home/Desktop; nothing when not named. Not normalized.
[[nodiscard]] std::optional<std::string> xdg_user_dir(const std::filesystem::path& config_dir,
                                                      std::string_view home, XdgUserDir which);

}  // namespace orvel::platform
