/*
 * Creates a directory meant for the current user alone, or accepts an existing one if its type,
 * owner and mode bits pass. ensure_private_dir ends in check_private_dir, so a new directory and a
 * found one meet the same conditions.
 */
#include "orvel/platform/private_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvel::platform {
namespace {

std::unexpected<PrivateDirError> fault(PrivateDirFault what, int error = 0) {
  return std::unexpected(PrivateDirError{what, {error, std::generic_category()}});
}

}  // namespace

std::expected<void, PrivateDirError> ensure_private_dir(const std::filesystem::path& dir,
                                                        OthersMay others) {
  if (dir.has_parent_path()) {
    std::error_code ec;
    // Missing parents get the default permissions; only the last directory is made 0700 and
    // checked.
    std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) return std::unexpected(PrivateDirError{PrivateDirFault::System, ec});
  }
  // EEXIST is let through even for a file or a link, which the check below then refuses.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fault(PrivateDirFault::System, errno);
  }
  // Whether made just now or found, it is judged by what stands there, never through a link.
  return check_private_dir(dir, others);
}

std::expected<void, PrivateDirError> check_private_dir(const std::filesystem::path& dir,
                                                       OthersMay others) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return fault(PrivateDirFault::System, errno);
  if (S_ISLNK(st.st_mode)) return fault(PrivateDirFault::SymbolicLink);
  if (!S_ISDIR(st.st_mode)) return fault(PrivateDirFault::NotDirectory);
  if (st.st_uid != ::geteuid()) return fault(PrivateDirFault::ForeignOwner);
  // 077 refuses every group and other bit, 022 only their write bits: mode 0755 passes with 022
  // but fails with 077.
  const mode_t refused = others == OthersMay::Nothing ? 077 : 022;
  if ((st.st_mode & refused) != 0) return fault(PrivateDirFault::OpenToOthers);
  return {};
}

}  // namespace orvel::platform
