// The lock is a named mutex of this session, named after the path. An open of the directory that
// shares nothing would also exclude, but it would fail while any other program (a file watcher,
// an explorer window) has the directory open, so the lock could never be taken.
#include <orvel/platform/file_lock.hpp>

#include <cwchar>
#include <utility>

#include "wide.hpp"

namespace orvel::platform {

namespace {

std::error_code error_of(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

}  // namespace

std::expected<FileIdentity, std::error_code> file_identity(const std::filesystem::path& path) {
  win32::UniqueHandle file(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::unexpected(error_of(::GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    return std::unexpected(error_of(::GetLastError()));
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

ExclusiveFileLock& ExclusiveFileLock::operator=(ExclusiveFileLock&& other) noexcept {
  if (this != &other) {
    ExclusiveFileLock old(std::exchange(handle_, std::exchange(other.handle_, -1)));
  }
  return *this;
}

// A mutex closed without release, or by a process that ended, is abandoned: the next waiter
// takes it.
ExclusiveFileLock::~ExclusiveFileLock() {
  if (handle_ == -1) return;
  ::ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::expected<ExclusiveFileLock, std::error_code> try_lock_exclusive(
    const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return std::unexpected(ec);
  if (::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return std::unexpected(error_of(::GetLastError()));
  }
  // One name per path, whatever its letter case; backslashes may not stand in the name.
  std::wstring key = full.lexically_normal().wstring();
  ::CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (wchar_t c : key) hash = (hash ^ static_cast<std::uint16_t>(c)) * 0x100000001b3ULL;
  wchar_t name[64];
  ::swprintf(name, 64, L"Local\\orvel-file-lock-%016llx", static_cast<unsigned long long>(hash));

  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return std::unexpected(error_of(::GetLastError()));
  ExclusiveFileLock lock(reinterpret_cast<std::intptr_t>(mutex));
  const DWORD waited = ::WaitForSingleObject(mutex, 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return lock;
  ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(lock.handle_, -1)));
  if (waited == WAIT_TIMEOUT) {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::unexpected(error_of(::GetLastError()));
}

}  // namespace orvel::platform
