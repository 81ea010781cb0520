// The page's sign-in commands.
#pragma once

#include <expected>
#include <string>

#include <asio/awaitable.hpp>

#include "deskview/async.hpp"
#include "deskview/invoke.hpp"

namespace orvel::shell {

// Synchronous: one vault read on the thread that delivers the call, without the device lock.
[[nodiscard]] deskview::TaskResult orvel_signin_state(deskview::Invoke& call);

// Tasks on the async run time; each awaits its record work as one blocking task.
[[nodiscard]] asio::awaitable<deskview::TaskResult> orvel_signin_mint(deskview::Invoke& call);
[[nodiscard]] asio::awaitable<deskview::TaskResult> orvel_signin_share(deskview::Invoke& call);
[[nodiscard]] asio::awaitable<deskview::TaskResult> orvel_signin_forget(deskview::Invoke& call);
[[nodiscard]] asio::awaitable<deskview::TaskResult> orvel_signin_forget_here(
    deskview::Invoke& call);

// Signs this machine out: whether a record existed, or the failure's code text. False at once,
// touching nothing, when shared sign-in is off.
[[nodiscard]] asio::awaitable<std::expected<bool, std::string>> forget_shared_session(
    const deskview::AppHandle& app);

}  // namespace orvel::shell
