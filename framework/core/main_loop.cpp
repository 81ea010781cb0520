#include "main_loop.hpp"

namespace deskview::detail {

bool MainLoop::post(Task task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    if (!wake_pending_) wake = wake_pending_ = true;
  }
  if (wake) wake_();
  return true;
}

void MainLoop::drain() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    wake_pending_ = false;
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
}

void MainLoop::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
}

bool MainLoop::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

Error loop_gone() {
  return Error(ErrorCode::LoopGone, "the event loop is not running");
}

}  // namespace deskview::detail
