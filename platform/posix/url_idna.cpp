#include <unicode/uidna.h>

#include <memory>

#include "orvel/platform/c_owner.hpp"
#include "url_internal.hpp"

namespace orvel::platform::url_detail {
namespace {

using Idna = Owned<UIDNA, uidna_close>;

// One converter for the process; ICU allows concurrent use of a UTS 46 instance.
const UIDNA* uts46() {
  static const Idna idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    Idna made(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                  UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                              &status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return idna.get();
}

// Hyphen placement and DNS lengths are not checked for URL hosts.
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

bool append_domain_to_ascii(std::string& out, std::string_view domain) {
  std::size_t start = out.size();
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii && !has_ace_label(domain)) {
    // Without an "xn--" label the conversion only lower-cases ASCII.
    for (char c : domain) out += ascii_lower(c);
    return out.size() > start;
  }
  const UIDNA* idna = uts46();
  if (idna == nullptr) return false;
  auto length = static_cast<std::int32_t>(domain.size());
  std::size_t capacity = domain.size() * 2 + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(start + capacity);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t written =
        uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data() + start,
                               static_cast<std::int32_t>(capacity), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = static_cast<std::size_t>(written);
      continue;
    }
    out.resize(start + (U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0));
    return U_SUCCESS(status) && (info.errors & ~ignored_errors) == 0 && written > 0;
  }
  out.resize(start);
  return false;
}

}  // namespace orvel::platform::url_detail
