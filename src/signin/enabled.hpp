// The shared sign-in switch.
#pragma once

namespace orvel::shell {

// Off only when ORVEL_SHARED_SIGNIN, trimmed of Unicode white space, is exactly "0". Read anew at
// every call.
[[nodiscard]] bool shared_signin_enabled();

}  // namespace orvel::shell
