// Record work as one blocking task, awaited from a task of the async run time.
#pragma once

#include <optional>
#include <utility>

#include "deskview/async.hpp"

namespace orvel::shell {

// The result of `work` run on the blocking pool; nothing when it ended without one.
template <class F>
auto await_blocking(const deskview::AppHandle& app, F work)
    -> asio::awaitable<std::optional<decltype(work())>> {
  try {
    co_return co_await deskview::run_blocking(app, std::move(work));
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace orvel::shell
