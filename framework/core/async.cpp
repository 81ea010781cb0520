#include "deskview/async.hpp"

#include <exception>

#include <asio/post.hpp>

namespace deskview {
void respond_async(Invoke call, std::move_only_function<TaskResult(Invoke&)> task) {
  auto& pool = call.app().worker_pool();
  asio::post(pool, [call = std::move(call), task = std::move(task)]() mutable {
    call.answer(task(call));
  });
}

void respond_async(Invoke call,
                   std::move_only_function<asio::awaitable<TaskResult>(Invoke&)> task) {
  auto& pool = call.app().worker_pool();
  asio::co_spawn(
      pool,
      [call = std::move(call), task = std::move(task)]() mutable -> asio::awaitable<void> {
        call.answer(co_await task(call));
      },
      // An escaped exception is a broken invariant: it ends the process, as elsewhere.
      [](std::exception_ptr e) {
        if (e) std::rethrow_exception(e);
      });
}

}  // namespace deskview
