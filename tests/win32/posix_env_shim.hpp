// setenv and unsetenv for shared test sources compiled for Windows, on the process environment
// that the platform layer reads.
#pragma once

#include <windows.h>

#include <string>

inline int setenv(const char* name, const char* value, int) {
  const auto wide = [](const char* text) {
    std::wstring out;
    for (; *text != '\0'; ++text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
  };
  return ::SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str()) ? 0 : -1;
}

inline int unsetenv(const char* name) {
  std::wstring wide;
  for (; *name != '\0'; ++name) wide += static_cast<wchar_t>(static_cast<unsigned char>(*name));
  return ::SetEnvironmentVariableW(wide.c_str(), nullptr) ? 0 : -1;
}
