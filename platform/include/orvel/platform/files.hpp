// File operations whose semantics the platforms differ on. Files are opened so that readers
// never block writers, nor the removal or renaming of the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvel::platform {

enum class CreateNewError { Exists, Other };

// Creates `path` only when it does not exist yet (atomically), writes `content` and closes it.
[[nodiscard]] std::expected<void, CreateNewError> create_new_file(const std::filesystem::path& path,
                                                                  std::string_view content);

// Last-write time of the file as wall-clock time.
[[nodiscard]] std::expected<std::chrono::system_clock::time_point, std::error_code> last_write_time(
    const std::filesystem::path& path);

// The whole file. `std::errc::no_such_file_or_directory` when it does not exist.
[[nodiscard]] std::expected<std::string, std::error_code> read_file(
    const std::filesystem::path& path);

// Writes the whole file (create or truncate).
[[nodiscard]] std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                              std::string_view content);

// Files of this user only, in a directory that nobody else can reach: a symbolic link in the
// last component is refused, never followed.
// Creates the file (0600) or empties it, and closes it.
[[nodiscard]] std::expected<void, std::error_code> create_private_file(
    const std::filesystem::path& path);
// Appends all of `content` to a file that must exist, and closes it.
[[nodiscard]] std::expected<void, std::error_code> append_private_file(
    const std::filesystem::path& path, std::string_view content);
// The size of the file in bytes.
[[nodiscard]] std::expected<std::uint64_t, std::error_code> private_file_size(
    const std::filesystem::path& path);

}  // namespace orvel::platform
