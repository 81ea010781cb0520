/*
 * Reads, creates, replaces and appends whole files through raw descriptors. The calls that open a
 * file share one path: open without following a link at the name, check the type on the descriptor
 * unless the file was just created, then transfer in a loop that survives signals and short
 * counts. Writers hand their descriptor to a common last step that also closes it, so success
 * means that the close succeeded too. The two queries work on the path and open nothing.
 */
#include "orvel/platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "unique_fd.hpp"

namespace orvel::platform {
namespace {

constexpr mode_t PRIVATE_FILE_MODE = 0600;

// Must run right after the failed call, since a later library call may overwrite errno.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

std::error_code error_of(std::errc e) {
  return std::make_error_code(e);
}

// O_NOFOLLOW: a link at the name fails. O_NONBLOCK: a FIFO without a peer fails at once
// instead of waiting; it has no effect on regular files.
int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Asks the descriptor, not the path: the answer holds for the very file that is read or written
// next, even if the name is given to another file meanwhile.
std::expected<void, std::error_code> require_regular(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(last_error());
  if (!S_ISREG(st.st_mode)) return std::unexpected(error_of(std::errc::invalid_argument));
  return {};
}

std::expected<void, std::error_code> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // Retrying a write that wrote nothing could go on for ever.
    if (n == 0) return std::unexpected(error_of(std::errc::io_error));
    // A write may take only part: of 10,000 bytes with 4,096 taken, the next round offers the
    // remaining 5,904.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Writes and closes; a failing close can be the first report of a failed write.
std::expected<void, std::error_code> write_and_close(posix::UniqueFd fd, std::string_view content) {
  if (auto written = write_all(fd.get(), content); !written) return written;
  if (fd.reset() != 0) return std::unexpected(last_error());
  return {};
}

}  // namespace

std::expected<void, CreateNewError> create_new_file(const std::filesystem::path& path,
                                                    std::string_view content) {
  // O_EXCL joins the existence check and the creation in one step, so of several processes racing
  // for the name just one succeeds.
  posix::UniqueFd fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, PRIVATE_FILE_MODE));
  if (!fd.valid()) {
    return std::unexpected(errno == EEXIST ? CreateNewError::Exists : CreateNewError::Other);
  }
  if (!write_and_close(std::move(fd), content)) {
    // A half-written file would look like a finished one to the next reader.
    ::unlink(path.c_str());
    return std::unexpected(CreateNewError::Other);
  }
  return {};
}

std::expected<std::chrono::system_clock::time_point, std::error_code> last_write_time(
    const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(last_error());
  using std::chrono::duration_cast;
  // Nanoseconds count forward even before 1970: -1 s with 900,000,000 ns is 0.1 s before the
  // epoch.
  const auto since_epoch =
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      duration_cast<std::chrono::system_clock::duration>(since_epoch));
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::size_t max_bytes) {
  posix::UniqueFd fd(open_retrying(path.c_str(), O_RDONLY));
  // ELOOP is how O_NOFOLLOW reports a link at the name; it gets the same error as the other
  // non-regular files.
  if (!fd.valid())
    return std::unexpected(errno == ELOOP ? error_of(std::errc::invalid_argument) : last_error());
  if (auto regular = require_regular(fd.get()); !regular) return std::unexpected(regular.error());
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) return content;
    content.append(buffer, static_cast<std::size_t>(n));
    // Checked on the bytes really read, as the file may grow meanwhile. With a limit of 5,000,
    // reads of 4,096 and 904 bytes pass, and one byte more fails.
    if (content.size() > max_bytes) return std::unexpected(error_of(std::errc::file_too_large));
  }
}

std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                std::string_view content) {
  // Truncated only once it is known to be a regular file: opening a device with O_TRUNC
  // already acts on it.
  posix::UniqueFd fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT, PRIVATE_FILE_MODE));
  if (!fd.valid()) return std::unexpected(last_error());
  if (auto regular = require_regular(fd.get()); !regular) return regular;
  int rc;
  do {
    rc = ::ftruncate(fd.get(), 0);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(last_error());
  // The old content is already gone here, so a failure leaves the file empty or partly written.
  return write_and_close(std::move(fd), content);
}

std::expected<void, std::error_code> append_file(const std::filesystem::path& path,
                                                 std::string_view content) {
  posix::UniqueFd fd(open_retrying(path.c_str(), O_WRONLY | O_APPEND));
  if (!fd.valid()) return std::unexpected(last_error());
  if (auto regular = require_regular(fd.get()); !regular) return regular;
  return write_and_close(std::move(fd), content);
}

std::expected<std::uint64_t, std::error_code> regular_file_size(const std::filesystem::path& path) {
  struct stat st {};
  // lstat judges the entry itself, so a link is refused even when it points to a regular file.
  if (::lstat(path.c_str(), &st) != 0) return std::unexpected(last_error());
  if (!S_ISREG(st.st_mode)) return std::unexpected(error_of(std::errc::invalid_argument));
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace orvel::platform
