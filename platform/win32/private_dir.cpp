// On Windows the shared temporary directory is the user's own (its access list admits this
// user, the system and administrators), and a directory made in it inherits that list. What is
// left to check is that the directory is one itself, not a link or junction to another place.
#include "orvel/platform/private_dir.hpp"

#include "wide.hpp"

namespace orvel::platform {

std::expected<void, PrivateDirError> ensure_private_dir(const std::filesystem::path& dir,
                                                        OthersMay others) {
  std::error_code ec;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return std::unexpected(PrivateDirError{PrivateDirFault::System, ec});
  if (!::CreateDirectoryW(dir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return std::unexpected(PrivateDirError{PrivateDirFault::System, win32::last_error()});
  }
  return check_private_dir(dir, others);
}

std::expected<void, PrivateDirError> check_private_dir(const std::filesystem::path& dir,
                                                       OthersMay) {
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return std::unexpected(PrivateDirError{PrivateDirFault::System, win32::last_error()});
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::unexpected(PrivateDirError{PrivateDirFault::SymbolicLink, {}});
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::unexpected(PrivateDirError{PrivateDirFault::NotDirectory, {}});
  }
  return {};
}

}  // namespace orvel::platform
