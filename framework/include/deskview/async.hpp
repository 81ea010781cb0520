// The async run time: tasks on the worker pool whose result becomes the call's reply, and
// blocking work on the blocking pool awaited from such a task.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/json.hpp"

namespace deskview {

// Runs `task` on the worker pool and answers the call with its result. Returns at once.
void respond_async(Invoke call, std::move_only_function<TaskResult(Invoke&)> task);

// The same for a coroutine task, which may co_await blocking work (run_blocking).
void respond_async(Invoke call, std::move_only_function<asio::awaitable<TaskResult>(Invoke&)> task);

// Runs `work` on the blocking pool; the awaiting coroutine resumes on its own executor.
template <class F>
auto run_blocking(const AppHandle& app, F work) -> asio::awaitable<decltype(work())> {
  using R = decltype(work());
  // A named local, not a temporary of the co_await expression: g++ 12 destroys such a temporary
  // twice, which frees whatever `work` captured twice.
  auto task = [w = std::move(work)]() mutable -> asio::awaitable<R> { co_return w(); };
  co_return co_await asio::co_spawn(app.blocking_pool(), std::move(task), asio::use_awaitable);
}

}  // namespace deskview
