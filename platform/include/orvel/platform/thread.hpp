// Threads with a chosen stack size.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace orvel::platform {

// Runs `body` on a new thread named `name` with a stack of `stack_bytes` and waits for it to
// end. The error is the system's description of why the thread could not be started.
[[nodiscard]] std::expected<void, std::string> run_on_own_thread(std::string_view name,
                                                                 std::size_t stack_bytes,
                                                                 std::function<void()> body);

}  // namespace orvel::platform
