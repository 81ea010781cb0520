// The command bridge's own texts, for the bridge and its tests alike.
#pragma once

#include <string>
#include <string_view>

namespace deskview::texts {

inline constexpr std::string_view not_json = "invalid arguments: not JSON";
inline constexpr std::string_view no_channel_data = "no channel data";

[[nodiscard]] inline std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}
[[nodiscard]] inline std::string command_not_allowed(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}
[[nodiscard]] inline std::string plugin_not_found(std::string_view group) {
  return "plugin " + std::string(group) + " not found";
}

}  // namespace deskview::texts
