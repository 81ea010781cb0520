// The newest sign-out marker this process has acted on.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvel::shell {

// Written by one atomic exchange each: by the launch start, by orvel_signin_forget_here and by
// the watch step (which only raises it). Read only by the watch step.
inline std::atomic<std::int64_t> LAST_SEEN_SIGNED_OUT_AT{0};

}  // namespace orvel::shell
