// The cross-process lock that serialises every change of the shared record: the file
// `device.lock` in the state directory, created exclusively and removed on release.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>

#include <orvel/platform/file_lock.hpp>

namespace orvel::signin {

inline constexpr std::string_view DEVICE_LOCK_FILE = "device.lock";
// What every caller passes to `acquire_device_lock`.
inline constexpr std::chrono::milliseconds DEVICE_LOCK_TIMEOUT{3000};
// A lock file last written strictly longer ago than this is stale.
inline constexpr std::chrono::seconds DEVICE_LOCK_STALE_AFTER{20};
inline constexpr std::chrono::milliseconds DEVICE_LOCK_POLL{40};

// Lock ages are compared in the 100 ns units of the Windows file times that other shells use.
using LockAgeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// A lock file of this age (current time minus its last-write time) may be removed. A negative
// age, a last-write time in the future, is never stale.
[[nodiscard]] bool device_lock_is_stale(LockAgeTicks age);

struct LockError {
  enum class Kind {
    Busy,  // a lock file that was not stale stayed in place until the time-out
    Io,    // the directory could not be made or is not safe to use, or the lock file could not be
           // created; `message` says why
  };
  Kind kind;
  std::string message;
};

// Holds the lock while it lives; destroying it releases.
class DeviceLock {
 public:
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] bool held() const { return held_; }

 private:
  friend std::expected<DeviceLock, LockError> acquire_device_lock(
      const std::filesystem::path& dir, std::chrono::milliseconds timeout);
  friend void release_device_lock(DeviceLock& lock);
  struct Created {
    platform::FileIdentity identity;
    std::chrono::system_clock::time_point written;
  };
  DeviceLock(std::filesystem::path path, std::optional<Created> created);

  std::filesystem::path path_;
  bool held_ = false;
  // The file this holder created, when it could be told apart; an inode number alone can be
  // reused by a successor's file.
  std::optional<Created> created_;
};

// Prepares `dir` (`prepare_signin_dir`) and takes the lock, polling until `timeout` has passed. At
// least one attempt is made whatever the time-out.
[[nodiscard]] std::expected<DeviceLock, LockError> acquire_device_lock(
    const std::filesystem::path& dir, std::chrono::milliseconds timeout);

// Removes the lock file when the guard still holds it and the file is still the one it created;
// a second call does nothing.
void release_device_lock(DeviceLock& lock);

}  // namespace orvel::signin
