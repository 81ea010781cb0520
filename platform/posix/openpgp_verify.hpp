// Detached OpenPGP signatures checked against one pinned public key, in a GnuPG home of its own.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <expected>
#include <functional>
#include <string_view>

#include "orvel/platform/installer_signature.hpp"

namespace orvel::platform::posix {

// Fills the buffer with the next bytes of the signed data: the count, 0 at the end, -1 on error.
using SignedReader = std::function<ssize_t(char* buffer, std::size_t size)>;

// Verifies `signature` (armoured or binary) over what `signed_data` yields. Only `pinned_key` is
// known to the verifier: a signature by any other key fails, whatever the file carries.
[[nodiscard]] std::expected<void, TrustError> verify_detached(std::string_view pinned_key,
                                                              std::string_view signature,
                                                              const SignedReader& signed_data);

}  // namespace orvel::platform::posix
