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

// A link at the file's own name is opened itself, never followed.
UniqueHandle open(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return UniqueHandle(::CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Only a regular file on disk: a link, directory, pipe or device is refused.
std::expected<void, std::error_code> must_be_regular(HANDLE file) {
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info))
    return std::unexpected(error_of(::GetLastError()));
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  return {};
}

// Opens the regular file at `path`, or says why not.
std::expected<UniqueHandle, std::error_code> open_regular(const std::filesystem::path& path,
                                                          DWORD access, DWORD disposition) {
  UniqueHandle file = open(path, access, disposition);
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    // A directory cannot be opened as a file.
    if (code == ERROR_ACCESS_DENIED && std::filesystem::is_directory(path)) {
      return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    return std::unexpected(error_of(code));
  }
  if (auto regular = must_be_regular(file.get()); !regular) return std::unexpected(regular.error());
  return file;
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

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::size_t max_bytes) {
  auto file = open_regular(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return std::unexpected(file.error());
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file->get(), buffer, sizeof buffer, &n, nullptr)) {
      return std::unexpected(error_of(::GetLastError()));
    }
    if (n == 0) return content;
    if (content.size() + n > max_bytes) {
      return std::unexpected(std::make_error_code(std::errc::file_too_large));
    }
    content.append(buffer, n);
  }
}

std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                std::string_view content) {
  // Opened before it is emptied, so a refused entry keeps what it holds.
  auto file = open_regular(path, GENERIC_WRITE, OPEN_ALWAYS);
  if (!file) return std::unexpected(file.error());
  if (!::SetEndOfFile(file->get())) return std::unexpected(error_of(::GetLastError()));
  return write_and_close(*std::move(file), content);
}

std::expected<void, std::error_code> create_private_file(const std::filesystem::path& path) {
  auto file = open_regular(path, GENERIC_WRITE, OPEN_ALWAYS);
  if (!file) return std::unexpected(file.error());
  if (!::SetEndOfFile(file->get())) return std::unexpected(error_of(::GetLastError()));
  return write_and_close(*std::move(file), {});
}

std::expected<void, std::error_code> append_private_file(const std::filesystem::path& path,
                                                         std::string_view content) {
  auto file = open_regular(path, FILE_APPEND_DATA, OPEN_EXISTING);
  if (!file) return std::unexpected(file.error());
  return write_and_close(*std::move(file), content);
}

std::expected<std::uint64_t, std::error_code> private_file_size(const std::filesystem::path& path) {
  auto file = open_regular(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (!file) return std::unexpected(file.error());
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file->get(), &size)) return std::unexpected(error_of(::GetLastError()));
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace orvel::platform
