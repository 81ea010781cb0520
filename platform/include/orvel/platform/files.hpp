// File operations whose semantics the platforms differ on. Files are opened so that readers
// never block writers, nor the removal or renaming of the file. Files are never opened through a
// symbolic link at their own name, and a FIFO or device there never blocks an open: the state
// files may live where other users can reach.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvel::platform {

enum class CreateNewError { Exists, Other };

// Creates `path` (mode 0600) only when no entry of that name exists yet, a symbolic link
// included (atomically), writes `content` and closes it.
[[nodiscard]] std::expected<void, CreateNewError> create_new_file(const std::filesystem::path& path,
                                                                  std::string_view content);

// Last-write time of the file as wall-clock time.
[[nodiscard]] std::expected<std::chrono::system_clock::time_point, std::error_code> last_write_time(
    const std::filesystem::path& path);

// The whole content of the regular file at `path`. `std::errc::no_such_file_or_directory` when
// it does not exist, `std::errc::invalid_argument` for a link, FIFO, device or directory, and
// `std::errc::file_too_large` past `max_bytes`.
[[nodiscard]] std::expected<std::string, std::error_code> read_file(
    const std::filesystem::path& path, std::size_t max_bytes);

// Replaces the content of the regular file at `path`, creating it (mode 0600) when missing. A
// link, FIFO, device or directory there fails without a write; so does a write that makes no
// progress.
[[nodiscard]] std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                              std::string_view content);

// Appends all of `content` to the regular file at `path`, which must exist, and closes it.
[[nodiscard]] std::expected<void, std::error_code> append_file(const std::filesystem::path& path,
                                                               std::string_view content);

// The size in bytes of the regular file at `path`; `std::errc::invalid_argument` for a link,
// FIFO, device or directory.
[[nodiscard]] std::expected<std::uint64_t, std::error_code> regular_file_size(
    const std::filesystem::path& path);

}  // namespace orvel::platform
