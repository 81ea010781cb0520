// The main loop's inbox: work posted from any thread, run on the main thread.
#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "deskview/error.hpp"

namespace deskview::detail {

using Task = std::move_only_function<void()>;

class MainLoop {
 public:
  // `wake` asks the loop, from any thread, to call drain() soon on the main thread.
  explicit MainLoop(std::function<void()> wake)
      : main_thread_(std::this_thread::get_id()), wake_(std::move(wake)) {}

  [[nodiscard]] bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // False when the loop has ended; the task is then destroyed unrun.
  bool post(Task task);
  // Main thread: runs what has been posted, in order.
  void drain();
  // Main thread: refuses new work and destroys what is still queued, unrun (a caller waiting
  // for an answer then gets LoopGone).
  void close();
  [[nodiscard]] bool closed() const;

 private:
  const std::thread::id main_thread_;
  const std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  bool closed_ = false;
  bool wake_pending_ = false;
};

[[nodiscard]] Error loop_gone();

// Runs `op` on the main thread and hands back its answer: at once when called there, else
// posted and waited for.
template <class R>
std::expected<R, Error> call_on_main(MainLoop& loop,
                                     std::move_only_function<std::expected<R, Error>()> op) {
  if (loop.on_main_thread()) return op();
  std::promise<std::expected<R, Error>> promise;
  auto answer = promise.get_future();
  if (!loop.post([p = std::move(promise), op = std::move(op)]() mutable { p.set_value(op()); }))
    return std::unexpected(loop_gone());
  try {
    return answer.get();
  } catch (const std::future_error&) {  // dropped unrun when the loop ended
    return std::unexpected(loop_gone());
  }
}

}  // namespace deskview::detail
