// UTF-16 <-> UTF-8 at the seam between the Windows API and the rest of the program.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace orvel::platform::win32 {

// UTF-8 to UTF-16. Invalid UTF-8 becomes U+FFFD; Windows takes any UTF-16 anyway.
[[nodiscard]] std::wstring to_wide(std::string_view text);

// UTF-16 to UTF-8; nothing when `text` holds a lone surrogate.
[[nodiscard]] std::optional<std::string> to_utf8(std::wstring_view text);

// As to_utf8, but a lone surrogate is written in the generalised UTF-8 form of its value (three
// bytes, as WTF-8 does), so nothing is lost; the result is then not valid UTF-8.
[[nodiscard]] std::string to_wtf8(std::wstring_view text);

// The error of the last failed call of this thread.
[[nodiscard]] inline std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

// The system's description of `code`, in UTF-8, without the trailing line break.
[[nodiscard]] std::string error_text(DWORD code);

// Closes a kernel handle at scope exit.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  [[nodiscard]] HANDLE get() const { return h_; }
  [[nodiscard]] bool valid() const { return h_ != nullptr; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  // Closes the handle; false when CloseHandle failed.
  bool reset(HANDLE h = nullptr) {
    bool ok = true;
    if (h_ != nullptr) ok = ::CloseHandle(h_) != 0;
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    return ok;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace orvel::platform::win32
