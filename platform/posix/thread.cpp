#include "orvel/platform/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace orvel::platform {

namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* thread_entry(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  // Linux limits thread names to 15 bytes.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  start->body();
  return nullptr;
}

struct AttrGuard {
  pthread_attr_t attr;
  AttrGuard() { pthread_attr_init(&attr); }
  ~AttrGuard() { pthread_attr_destroy(&attr); }
};

}  // namespace

std::expected<void, std::string> run_on_own_thread(std::string_view name, std::size_t stack_bytes,
                                                   std::function<void()> body) {
  AttrGuard guard;
  if (int rc = pthread_attr_setstacksize(&guard.attr, stack_bytes); rc != 0)
    return std::unexpected(std::string(std::strerror(rc)));
  ThreadStart start{std::string(name), std::move(body)};
  pthread_t thread;
  if (int rc = pthread_create(&thread, &guard.attr, thread_entry, &start); rc != 0)
    return std::unexpected(std::string(std::strerror(rc)));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace orvel::platform
