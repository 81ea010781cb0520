/*
 * Checks an ar package against the signature stored as one of its members, in two passes over a
 * single descriptor. The first pass, read_signature, walks the whole archive, checks its layout
 * and collects the signature. The second streams the signed members through SignedMembers into
 * verify_detached, so their content is never held in memory as a whole. Both passes move the same
 * file offset, so the first must be finished before open_ar rewinds for the second.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "installer_formats.hpp"
#include "openpgp_verify.hpp"
#include "orvel/platform/c_owner.hpp"
#include "unique_fd.hpp"

namespace orvel::platform::posix {
namespace {

using Archive = Owned<archive, archive_read_free>;

// The signature of a package is small; anything larger is not one.
constexpr std::size_t SIGNATURE_MAX = 64 * 1024;

std::unexpected<TrustError> failure(TrustFailure what, std::string detail = {}) {
  return std::unexpected(TrustError{what, std::move(detail)});
}

std::string archive_text(archive* a) {
  const char* text = a ? archive_error_string(a) : nullptr;
  return text ? text : "";
}

enum class Member { Signature, Signed, Other };

Member member_of(std::string_view name) {
  // The tar members match by prefix, so the compression suffix does not matter: control.tar.xz and
  // data.tar.gz both count as signed.
  if (name == "_gpgorigin") return Member::Signature;
  if (name == "debian-binary" || name.starts_with("control.tar") || name.starts_with("data.tar"))
    return Member::Signed;
  return Member::Other;
}

// An ar reader over the file from its start.
std::expected<Archive, TrustError> open_ar(int fd) {
  // libarchive reads from the descriptor's current position, which the first pass leaves further
  // on in the file.
  if (::lseek(fd, 0, SEEK_SET) != 0) return failure(TrustFailure::System, std::strerror(errno));
  Archive a(archive_read_new());
  if (!a || archive_read_support_format_ar(a.get()) != ARCHIVE_OK ||
      archive_read_open_fd(a.get(), fd, 64 * 1024) != ARCHIVE_OK)
    return failure(TrustFailure::Malformed, archive_text(a.get()));
  return a;
}

// The `_gpgorigin` member, after checking that each signed member occurs exactly once.
std::expected<std::string, TrustError> read_signature(int fd) {
  auto a = open_ar(fd);
  if (!a) return std::unexpected(a.error());
  std::string signature;
  bool has_signature = false;
  int binary = 0, control = 0, data = 0;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(a->get(), &entry)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname(entry);
    const std::string_view name = raw ? raw : "";
    // Each comparison adds 0 or 1. An archive with both data.tar.gz and data.tar.xz ends with data
    // at 2 and is refused below.
    binary += name == "debian-binary";
    control += name.starts_with("control.tar");
    data += name.starts_with("data.tar");
    if (member_of(name) != Member::Signature) continue;
    // The declared size is checked before any byte is read: 65536 is accepted, 65537 is not. The
    // flag, rather than the text, detects a second signature member, so an empty first one still
    // counts.
    if (has_signature || archive_entry_size(entry) > static_cast<la_int64_t>(SIGNATURE_MAX))
      return failure(TrustFailure::Malformed);
    has_signature = true;
    char buffer[4096];
    la_ssize_t n;
    while ((n = archive_read_data(a->get(), buffer, sizeof buffer)) > 0)
      signature.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) return failure(TrustFailure::Malformed, archive_text(a->get()));
  }
  // The loop stops at anything but ARCHIVE_OK, so only a true end of archive may go on; a damaged
  // header must not pass for the end.
  if (rc != ARCHIVE_EOF) return failure(TrustFailure::Malformed, archive_text(a->get()));
  if (binary != 1 || control != 1 || data != 1) return failure(TrustFailure::Malformed);
  if (!has_signature || signature.empty()) return failure(TrustFailure::Unsigned);
  return signature;
}

// Hands out the signed members' bytes in archive order, skipping every other member.
class SignedMembers {
 public:
  explicit SignedMembers(Archive a) : a_(std::move(a)) {}

  // Returns 0 only at the end of the archive, since the caller takes 0 as the end of all signed
  // data. When one member runs out, the loop moves on to the next instead of returning; otherwise
  // the data after debian-binary would be cut off.
  ssize_t read(char* out, std::size_t size) {
    for (;;) {
      if (in_member_) {
        const la_ssize_t n = archive_read_data(a_.get(), out, size);
        if (n != 0) return n < 0 ? -1 : static_cast<ssize_t>(n);
        in_member_ = false;
      }
      archive_entry* entry = nullptr;
      const int rc = archive_read_next_header(a_.get(), &entry);
      if (rc == ARCHIVE_EOF) return 0;
      if (rc != ARCHIVE_OK) return -1;
      const char* raw = archive_entry_pathname(entry);
      // For a member that is not signed this stays false, and the next header call skips over its
      // body.
      in_member_ = member_of(raw ? raw : "") == Member::Signed;
    }
  }

 private:
  Archive a_;
  bool in_member_ = false;
};

}  // namespace

std::expected<void, TrustError> verify_deb(const std::filesystem::path& path,
                                           std::string_view pinned_key) {
  if (pinned_key.empty()) return failure(TrustFailure::NoPinnedKey);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return failure(TrustFailure::System, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failure(TrustFailure::System, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return failure(TrustFailure::Malformed);

  auto signature = read_signature(fd.get());
  if (!signature) return std::unexpected(signature.error());
  auto second_pass = open_ar(fd.get());
  if (!second_pass) return std::unexpected(second_pass.error());
  // Takes over the archive reader. `fd` is declared earlier and so is closed only after the reader
  // is freed.
  SignedMembers members(std::move(*second_pass));
  return verify_detached(pinned_key, *signature, [&members](char* out, std::size_t size) {
    return members.read(out, size);
  });
}

}  // namespace orvel::platform::posix
