#include "orvel/platform/installer_signature.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "installer_formats.hpp"
#include "unique_fd.hpp"

namespace orvel::platform {

std::expected<void, TrustError> verify_installer(const std::filesystem::path& path,
                                                 InstallerKind kind, const InstallerTrust& trust) {
  switch (kind) {
    case InstallerKind::WindowsSetup:
      // No code-signature trust check here, and no "cmd" to start it with.
      return std::unexpected(TrustError{TrustFailure::NotSupported, {}});
    case InstallerKind::AppImage:
      return posix::verify_appimage(path, trust.signing_key);
    case InstallerKind::OpenWith:
      return posix::verify_deb(path, trust.signing_key);
  }
  return std::unexpected(TrustError{TrustFailure::NotSupported, {}});
}

std::expected<void, std::error_code> start_installer(InstallerKind kind,
                                                     const std::filesystem::path& path) {
  if (kind == InstallerKind::AppImage) {
    // Through the file itself, so that a link put in its place is never followed.
    const posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || ::fchmod(fd.get(), 0700) != 0)
      return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return spawn_detached(installer_start(kind, path));
}

}  // namespace orvel::platform
