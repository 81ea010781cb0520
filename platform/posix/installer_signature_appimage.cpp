/*
 * Checks an ELF file against a signature held in one of its own sections. verify_appimage opens
 * the file once, and find_sections uses the section headers to locate the two ranges that the
 * digest must not depend on. digest_without hashes the file with those ranges blanked, and the hex
 * text of that hash, not the file itself, goes to verify_detached as the signed data.
 * find_sections checks both ranges against the file size, and the later steps rely on that.
 */
#include <fcntl.h>
#include <gelf.h>
#include <glib.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer_formats.hpp"
#include "openpgp_verify.hpp"
#include "orvel/platform/c_owner.hpp"
#include "unique_fd.hpp"

namespace orvel::platform::posix {
namespace {

using ElfHandle = Owned<Elf, elf_end>;
using Checksum = Owned<GChecksum, g_checksum_free>;

struct Range {
  std::uint64_t offset = 0, size = 0;
};

std::unexpected<TrustError> failure(TrustFailure what, std::string detail = {}) {
  return std::unexpected(TrustError{what, std::move(detail)});
}

std::unexpected<TrustError> system_failure() {
  return failure(TrustFailure::System, std::strerror(errno));
}

struct Sections {
  std::optional<Range> signature, key;
};

// Where the two sections lie in the file; a section without file bytes or past the end is broken.
std::expected<Sections, TrustError> find_sections(int fd, std::uint64_t file_size) {
  // libelf wants elf_version called before elf_begin; the static does this once per process.
  static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
  if (!ready) return failure(TrustFailure::System, elf_errmsg(-1));
  const ElfHandle elf(elf_begin(fd, ELF_C_READ, nullptr));
  if (!elf || elf_kind(elf.get()) != ELF_K_ELF) return failure(TrustFailure::Malformed);
  std::size_t names = 0;
  if (elf_getshdrstrndx(elf.get(), &names) != 0) return failure(TrustFailure::Malformed);
  Sections found;
  for (Elf_Scn* scn = elf_nextscn(elf.get(), nullptr); scn; scn = elf_nextscn(elf.get(), scn)) {
    GElf_Shdr header;
    if (gelf_getshdr(scn, &header) == nullptr) return failure(TrustFailure::Malformed);
    const char* name = elf_strptr(elf.get(), names, header.sh_name);
    if (name == nullptr) continue;
    std::optional<Range>* slot = nullptr;
    if (std::strcmp(name, ".sha256_sig") == 0) slot = &found.signature;
    if (std::strcmp(name, ".sig_key") == 0) slot = &found.key;
    if (slot == nullptr) continue;
    // A repeated section is refused, so there is never a choice of which one counts. The size is
    // compared with what remains after the offset because offset plus size could wrap: in a
    // 1000-byte file, offset 900 allows size 100 and refuses 101.
    if (slot->has_value() || header.sh_type == SHT_NOBITS || header.sh_offset > file_size ||
        header.sh_size > file_size - header.sh_offset)
      return failure(TrustFailure::Malformed);
    *slot = Range{header.sh_offset, header.sh_size};
  }
  return found;
}

bool read_at(int fd, char* out, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // pread leaves errno unset at end of file, and the callers report errno, so a file that ends
      // early needs a code here.
      if (n == 0) errno = EIO;
      return false;
    }
    out += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Blanks the part of r that falls in the block read from file offset `at`. With 1 MiB blocks, a
// 200-byte section at 1048500 loses 76 bytes at the end of the first block and 124 at the start of
// the second.
void zero_overlap(char* block, std::uint64_t at, std::size_t size, const Range& r) {
  const std::uint64_t from = std::max(at, r.offset);
  const std::uint64_t to = std::min(at + size, r.offset + r.size);
  if (from < to) std::memset(block + (from - at), 0, to - from);
}

// SHA-256 of the file with both sections read as zeros, as lower-case hex.
std::expected<std::string, TrustError> digest_without(int fd, std::uint64_t file_size,
                                                      const Range& a, const Range& b) {
  const Checksum sum(g_checksum_new(G_CHECKSUM_SHA256));
  std::vector<char> block(1 << 20);
  for (std::uint64_t at = 0; at < file_size;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), file_size - at));
    if (!read_at(fd, block.data(), n, at)) return system_failure();
    zero_overlap(block.data(), at, n, a);
    zero_overlap(block.data(), at, n, b);
    g_checksum_update(sum.get(), reinterpret_cast<const guchar*>(block.data()),
                      static_cast<gssize>(n));
    at += n;
  }
  // The checksum object owns this text, so it is copied out before `sum` is freed.
  return std::string(g_checksum_get_string(sum.get()));
}

}  // namespace

std::expected<void, TrustError> verify_appimage(const std::filesystem::path& path,
                                                std::string_view pinned_key) {
  if (pinned_key.empty()) return failure(TrustFailure::NoPinnedKey);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return system_failure();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return system_failure();
  if (!S_ISREG(st.st_mode)) return failure(TrustFailure::Malformed);
  const auto file_size = static_cast<std::uint64_t>(st.st_size);

  auto sections = find_sections(fd.get(), file_size);
  if (!sections) return std::unexpected(sections.error());
  // Both sections must exist, but `.sig_key` supplies only a range to blank: its content is never
  // used as a key.
  if (!sections->signature || !sections->key) return failure(TrustFailure::Unsigned);

  std::string signature(sections->signature->size, '\0');
  if (!read_at(fd.get(), signature.data(), signature.size(), sections->signature->offset))
    return system_failure();
  // If the section is all NULs, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
  // string is erased, which the next check reports as Unsigned.
  signature.erase(signature.find_last_not_of('\0') + 1);  // the section is NUL-padded
  if (signature.empty()) return failure(TrustFailure::Unsigned);

  auto digest = digest_without(fd.get(), file_size, *sections->signature, *sections->key);
  if (!digest) return std::unexpected(digest.error());
  std::string_view text = *digest;
  // `text` is a view into `digest` that shrinks as it is read: a 4096-byte buffer gets 64
  // characters on the first call and 0, the end, on the second.
  return verify_detached(pinned_key, signature, [&text](char* out, std::size_t size) -> ssize_t {
    const std::size_t n = std::min(size, text.size());
    std::memcpy(out, text.data(), n);
    text.remove_prefix(n);
    return static_cast<ssize_t>(n);
  });
}

}  // namespace orvel::platform::posix
