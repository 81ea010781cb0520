// A short exclusive lock between processes on an existing directory or file, and the identity of
// a file. The lock ends with its owner or with the process, so it can never be left behind.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace orvel::platform {

// Tells two directory entries apart even when one replaced the other at the same path.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Of the file at `path` (links followed).
[[nodiscard]] std::expected<FileIdentity, std::error_code> file_identity(
    const std::filesystem::path& path);

class ExclusiveFileLock {
 public:
  ExclusiveFileLock(ExclusiveFileLock&& other) noexcept;
  ExclusiveFileLock& operator=(ExclusiveFileLock&& other) noexcept;
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
  ~ExclusiveFileLock();

 private:
  friend std::expected<ExclusiveFileLock, std::error_code> try_lock_exclusive(
      const std::filesystem::path& path);
  explicit ExclusiveFileLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
};

// Takes the lock without waiting. std::errc::resource_unavailable_try_again while another
// owner holds it; another error when the file system offers no such lock.
[[nodiscard]] std::expected<ExclusiveFileLock, std::error_code> try_lock_exclusive(
    const std::filesystem::path& path);

}  // namespace orvel::platform
