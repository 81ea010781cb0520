// Every open shares read, write and delete, so no opener blocks another or a removal.
#include "orvel/platform/files.hpp"

#include <algorithm>

#include "orvel/platform/clock.hpp"
#include "wide.hpp"

namespace orvel::platform {
namespace {

using win32::UniqueHandle;

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::error_code error_of(DWORD code) {
  // The portable code for a missing file, so callers can test for it on every system.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return {static_cast<int>(code), std::system_category()};
}

UniqueHandle open(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return UniqueHandle(::CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::expected<void, std::error_code> write_all(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr)) {
      return std::unexpected(error_of(::GetLastError()));
    }
    // A write that makes no progress would loop for ever.
    if (written == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    content.remove_prefix(written);
  }
  return {};
}

// Writes and closes; a failing close can be the first report of a failed write.
std::expected<void, std::error_code> write_and_close(UniqueHandle file, std::string_view content) {
  if (auto written = write_all(file.get(), content); !written) return written;
  if (!file.reset()) return std::unexpected(error_of(::GetLastError()));
  return {};
}

}  // namespace

std::expected<void, CreateNewError> create_new_file(const std::filesystem::path& path,
                                                    std::string_view content) {
  UniqueHandle file = open(path, GENERIC_WRITE, CREATE_NEW);
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    return std::unexpected(code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS
                               ? CreateNewError::Exists
                               : CreateNewError::Other);
  }
  if (!write_and_close(std::move(file), content)) {
    // A half-written file would look like a finished one to the next reader.
    ::DeleteFileW(path.c_str());
    return std::unexpected(CreateNewError::Other);
  }
  return {};
}

std::expected<std::chrono::system_clock::time_point, std::error_code> last_write_time(
    const std::filesystem::path& path) {
  // Opened like any other reader, so links are followed.
  UniqueHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::unexpected(error_of(::GetLastError()));
  FILETIME written{};
  if (!::GetFileTime(file.get(), nullptr, nullptr, &written)) {
    return std::unexpected(error_of(::GetLastError()));
  }
  const auto ticks = static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                               written.dwLowDateTime) -
                     static_cast<std::int64_t>(FILETIME_TICKS_TO_UNIX_EPOCH);
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(ticks)));
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  UniqueHandle file = open(path, GENERIC_READ, OPEN_EXISTING);
  if (!file.valid()) return std::unexpected(error_of(::GetLastError()));
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
      return std::unexpected(error_of(::GetLastError()));
    }
    if (n == 0) return content;
    content.append(buffer, n);
  }
}

std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                std::string_view content) {
  UniqueHandle file = open(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!file.valid()) return std::unexpected(error_of(::GetLastError()));
  return write_and_close(std::move(file), content);
}

}  // namespace orvel::platform
