#include "orvel/platform/env.hpp"

#include <vector>

#include "wide.hpp"

namespace orvel::platform {

namespace {

// The value as the system holds it; nothing when absent or when the lookup fails.
std::optional<std::wstring> read_wide(std::string_view name) {
  // A name the system could not hold cannot be present.
  if (name.empty() || name.find('\0') != std::string_view::npos ||
      name.find('=') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::wstring wide_name = win32::to_wide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(),
                                              static_cast<DWORD>(buffer.size()));
    // 0 is an empty value when the last error stays clear, else absent (or a failed lookup).
    if (n == 0 && ::GetLastError() != ERROR_SUCCESS) return std::nullopt;
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n);  // the size needed, terminator included
  }
}

}  // namespace

EnvValue env_get(std::string_view name) {
  const auto value = read_wide(name);
  if (!value) return {};
  if (auto text = win32::to_utf8(*value)) return {EnvPresence::Present, std::move(*text)};
  return {EnvPresence::NotUnicode, win32::to_wtf8(*value)};
}

std::optional<std::filesystem::path> env_get_path(std::string_view name) {
  auto value = read_wide(name);
  if (!value) return std::nullopt;
  return std::filesystem::path(std::move(*value));
}

std::expected<void, std::string> env_set(std::string_view name, std::string_view value) {
  // The system would cut a text at its first NUL and set another variable or value.
  if (name.find('\0') != std::string_view::npos || value.find('\0') != std::string_view::npos) {
    return std::unexpected(win32::error_text(ERROR_INVALID_PARAMETER));
  }
  if (!::SetEnvironmentVariableW(win32::to_wide(name).c_str(), win32::to_wide(value).c_str())) {
    return std::unexpected(win32::error_text(::GetLastError()));
  }
  return {};
}

}  // namespace orvel::platform
