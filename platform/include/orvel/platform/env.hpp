// The process environment.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::platform {

enum class EnvPresence {
  Absent,      // no such variable (a failing lookup counts as absent too)
  Present,     // present, `value` holds it as UTF-8
  NotUnicode,  // present, but its value is not valid Unicode; `value` holds the raw bytes
};

struct EnvValue {
  EnvPresence presence = EnvPresence::Absent;
  std::string value;
};

[[nodiscard]] EnvValue env_get(std::string_view name);

// The value as a path exactly as the system holds it (any characters, no Unicode check);
// nothing when the variable is absent.
[[nodiscard]] std::optional<std::filesystem::path> env_get_path(std::string_view name);

// The error is the system's description of why the variable could not be set.
[[nodiscard]] std::expected<void, std::string> env_set(std::string_view name,
                                                       std::string_view value);

}  // namespace orvel::platform
