// The lock file protocol shared by every shell: create-new, and a waiter removes a file last
// written more than DEVICE_LOCK_STALE_AFTER ago.
//
// Between our processes each attempt (create, stale test, removal) and each release runs under a
// short exclusive lock on the state directory. Without it two waiters facing the same stale file
// could both "remove" it, the second one removing the fresh lock the first had just created, and
// both would hold the lock. The guard ends with its process, so it is never left behind.
#include <orvel/signin/device_lock.hpp>

#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <orvel/platform/clock.hpp>
#include <orvel/platform/files.hpp>
#include <orvel/platform/process.hpp>
#include <orvel/signin/signin_dir.hpp>

namespace orvel::signin {

namespace {

using Ticks = LockAgeTicks;
// The guard is held for a few system calls; a holder that keeps it longer is stuck.
constexpr auto GUARD_WAIT = DEVICE_LOCK_POLL;
constexpr auto GUARD_RETRY = std::chrono::milliseconds{1};

// The short lock on the state directory, or why there is none.
struct Guard {
  enum class State {
    Held,
    Busy,         // another process kept it for all of GUARD_WAIT
    Unsupported,  // the file system has no such locks: the protocol runs unguarded
  } state;
  std::optional<platform::ExclusiveFileLock> lock;
};

Guard take_guard(const std::filesystem::path& dir) {
  const auto until = platform::monotonic_now() + GUARD_WAIT;
  for (;;) {
    auto lock = platform::try_lock_exclusive(dir);
    if (lock) return {Guard::State::Held, std::move(*lock)};
    if (lock.error() != std::errc::resource_unavailable_try_again) {
      return {Guard::State::Unsupported, std::nullopt};
    }
    if (platform::monotonic_now() >= until) return {Guard::State::Busy, std::nullopt};
    std::this_thread::sleep_for(GUARD_RETRY);
  }
}

// Current system time minus the file's last-write time.
std::optional<Ticks> age_of(const std::filesystem::path& path) {
  auto written = platform::last_write_time(path);
  if (!written) return std::nullopt;
  const std::int64_t written_ticks =
      std::chrono::duration_cast<Ticks>(written->time_since_epoch()).count() +
      static_cast<std::int64_t>(platform::FILETIME_TICKS_TO_UNIX_EPOCH);
  return Ticks(static_cast<std::int64_t>(platform::wall_clock_filetime()) - written_ticks);
}

struct Attempt {
  enum class Kind { Acquired, Held, Failed } kind;
  // Of the file created, when both could be read.
  std::optional<std::pair<platform::FileIdentity, std::chrono::system_clock::time_point>> created;
};

Attempt attempt_once(const std::filesystem::path& dir, const std::filesystem::path& lock_path) {
  const Guard guard = take_guard(dir);
  if (guard.state == Guard::State::Busy) return {Attempt::Kind::Held, std::nullopt};
  const std::string content = std::to_string(platform::current_process_id()) + "\n";
  // At most one removal per attempt: a removed file whose name stays taken (Windows keeps a
  // file that is still open as "delete pending") would otherwise be found stale for ever.
  for (bool removed = false;; removed = true) {
    // Created empty, then written: a pid that cannot be written (a full file system) must not
    // cost the lock, while a failed create-and-write would remove the file again.
    auto made = platform::create_new_file(lock_path, {});
    if (made) {
      (void)platform::write_file(lock_path, content);
      // Under the guard nobody can have replaced the file yet.
      Attempt acquired{Attempt::Kind::Acquired, std::nullopt};
      auto identity = platform::file_identity(lock_path);
      auto written = platform::last_write_time(lock_path);
      if (identity && written) acquired.created.emplace(*identity, *written);
      return acquired;
    }
    if (made.error() != platform::CreateNewError::Exists) return {Attempt::Kind::Failed, {}};
    if (removed) return {Attempt::Kind::Held, std::nullopt};
    auto age = age_of(lock_path);
    if (!age || !device_lock_is_stale(*age)) return {Attempt::Kind::Held, std::nullopt};
    // Stale: remove it and try again at once. A file that vanished meanwhile is fine too.
    std::error_code ec;
    std::filesystem::remove(lock_path, ec);
    if (ec) return {Attempt::Kind::Held, std::nullopt};
  }
}

}  // namespace

bool device_lock_is_stale(LockAgeTicks age) {
  return age > DEVICE_LOCK_STALE_AFTER;
}

DeviceLock::DeviceLock(std::filesystem::path path, std::optional<Created> created)
    : path_(std::move(path)), held_(true), created_(created) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      held_(std::exchange(other.held_, false)),
      created_(other.created_) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    held_ = std::exchange(other.held_, false);
    created_ = other.created_;
  }
  return *this;
}

DeviceLock::~DeviceLock() {
  release_device_lock(*this);
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds timeout) {
  if (auto prepared = prepare_signin_dir(dir); !prepared) {
    return std::unexpected(LockError{LockError::Kind::Io, prepared.error().message()});
  }
  const std::filesystem::path lock_path = dir / DEVICE_LOCK_FILE;
  const auto start = platform::monotonic_now();
  for (;;) {
    Attempt attempt = attempt_once(dir, lock_path);
    switch (attempt.kind) {
      case Attempt::Kind::Acquired: {
        std::optional<DeviceLock::Created> created;
        if (attempt.created)
          created = DeviceLock::Created{attempt.created->first, attempt.created->second};
        return DeviceLock(lock_path, created);
      }
      case Attempt::Kind::Failed:
        return std::unexpected(LockError{
            LockError::Kind::Io, "the lock file " + lock_path.string() + " could not be created"});
      case Attempt::Kind::Held:
        break;
    }
    if (platform::monotonic_now() - start >= timeout) {
      return std::unexpected(LockError{LockError::Kind::Busy, {}});
    }
    std::this_thread::sleep_for(DEVICE_LOCK_POLL);
  }
}

void release_device_lock(DeviceLock& lock) {
  if (!lock.held_) return;
  lock.held_ = false;
  const Guard guard = take_guard(lock.path_.parent_path());
  if (lock.created_) {
    // A holder that kept the lock past the stale age may have lost it to a waiter; that
    // waiter's file must stay.
    auto identity = platform::file_identity(lock.path_);
    auto written = platform::last_write_time(lock.path_);
    if (!identity || !written || *identity != lock.created_->identity ||
        *written != lock.created_->written) {
      return;
    }
  }
  std::error_code ec;
  std::filesystem::remove(lock.path_, ec);
}

}  // namespace orvel::signin
