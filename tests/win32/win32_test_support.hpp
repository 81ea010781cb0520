// Helpers of the tests that run under Wine: environment changes undone at scope exit, a scratch
// directory, running a helper program, and text conversions.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvel/platform/process.hpp"

namespace orvel::test {

inline std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(std::size_t(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A variable's value, empty when absent.
inline std::string env_text(const char* name) {
  wchar_t buffer[4096];
  const DWORD n = ::GetEnvironmentVariableW(wide(name).c_str(), buffer, 4096);
  return n > 0 && n < 4096 ? narrow({buffer, n}) : std::string();
}

// Sets or removes variables of the process environment (wide values, so a test can set texts
// that are not valid Unicode); restores each touched one at scope exit.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const std::wstring& name, const std::optional<std::wstring>& value) {
    set(name, value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) apply(name, value);
  }

  void set(const std::wstring& name, const std::optional<std::wstring>& value) {
    if (!saved_.contains(name)) {
      wchar_t buffer[32768];
      ::SetLastError(ERROR_SUCCESS);
      const DWORD n = ::GetEnvironmentVariableW(name.c_str(), buffer, 32768);
      const bool present = n > 0 || ::GetLastError() == ERROR_SUCCESS;
      saved_[name] = present ? std::optional<std::wstring>(std::wstring(buffer, n)) : std::nullopt;
    }
    apply(name, value);
  }

 private:
  static void apply(const std::wstring& name, const std::optional<std::wstring>& value) {
    ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  std::map<std::wstring, std::optional<std::wstring>> saved_;
};

// A fresh directory under the system temp directory, removed with its content at scope exit.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "orvel-test") {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
             std::to_string(++counter) + "-" + std::to_string(::GetTickCount64()));
    std::filesystem::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A program built beside the running test, by its name without ".exe".
inline std::string helper(std::string_view name) {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path dir = std::filesystem::path(std::wstring(self, n)).parent_path();
  return (dir / (std::string(name) + ".exe")).string();
}

// Runs a program with captured output; throws when it cannot be started.
inline platform::ProcessResult run(const std::string& program, std::vector<std::string> args) {
  platform::ProcessSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  spec.stdin_mode = platform::Stdio::Null;
  spec.stdout_mode = platform::Stdio::Capture;
  spec.stderr_mode = platform::Stdio::Capture;
  spec.no_console_window = true;
  auto result = platform::run_and_wait(spec);
  if (!result) throw std::runtime_error("cannot run " + program + ": " + result.error().message());
  return *std::move(result);
}

// Lower-case hexadecimal of the bytes of `text`, and back.
inline std::string hex(std::string_view text) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += DIGITS[c >> 4];
    out += DIGITS[c & 15];
  }
  return out;
}

inline std::string unhex(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// The UTF-16LE bytes of an ASCII text, as a credential blob holds it.
inline std::string utf16le(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Sets the file's last-write time to now minus `age` (negative: in the future).
inline bool set_age(const std::filesystem::path& path, std::chrono::nanoseconds age) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  const auto ticks =
      static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) -
      age.count() / 100;
  FILETIME when{static_cast<DWORD>(ticks), static_cast<DWORD>(std::uint64_t(ticks) >> 32)};
  const bool ok = ::SetFileTime(file, nullptr, nullptr, &when) != 0;
  ::CloseHandle(file);
  return ok;
}

}  // namespace orvel::test
