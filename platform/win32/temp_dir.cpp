#include "orvel/platform/temp_dir.hpp"

#include <windows.h>

namespace orvel::platform {

std::filesystem::path system_temp_dir() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return std::filesystem::path(L"C:\\Windows\\Temp");
  // GetTempPathW ends the directory with a backslash.
  std::wstring dir(buffer, n);
  if (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  return std::filesystem::path(dir);
}

}  // namespace orvel::platform
