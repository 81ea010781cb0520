#include "orvel/platform/env.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "orvel/platform/unicode.hpp"

namespace orvel::platform {
namespace {

bool has_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

}  // namespace

EnvValue env_get(std::string_view name) {
  // A name the system could not hold cannot be present.
  if (name.empty() || has_nul(name) || name.find('=') != std::string_view::npos) return {};
  const char* raw = std::getenv(std::string(name).c_str());
  if (raw == nullptr) return {};
  std::string value = raw;
  const EnvPresence presence =
      is_valid_utf8(value) ? EnvPresence::Present : EnvPresence::NotUnicode;
  return {presence, std::move(value)};
}

std::optional<std::filesystem::path> env_get_path(std::string_view name) {
  // POSIX paths are bytes.
  EnvValue value = env_get(name);
  if (value.presence == EnvPresence::Absent) return std::nullopt;
  return std::filesystem::path(std::move(value.value));
}

std::expected<void, std::string> env_set(std::string_view name, std::string_view value) {
  // setenv would silently cut a text at its first NUL and set another variable or value.
  if (has_nul(name) || has_nul(value)) return std::unexpected(std::string(std::strerror(EINVAL)));
  if (::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) != 0) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace orvel::platform
