#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "deskview/app.hpp"
#include "deskview/page_api.hpp"
#include "groups.hpp"
#include "orvel/platform/error_line.hpp"
#include "state.hpp"

namespace deskview {
namespace {

std::string random_key() {
  std::random_device device;
  constexpr char hex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 8; ++i) {  // 8 x 32 bits
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) key += hex[word & 0xF];
  }
  return key;
}

// The pools are sized for I/O-bound commands, not for computation.
constexpr std::size_t blocking_threads = 4;

std::size_t worker_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n < 2 ? 2 : n;
}

[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  // Worker and watcher threads may still hold the application; nothing is unwound.
  std::_Exit(code);
}

}  // namespace

const AppContext& AppHandle::context() const {
  return state_->context;
}
const AppSettings& AppHandle::config() const {
  return state_->context.config;
}
const PackageRecord& AppHandle::package() const {
  return state_->context.package;
}

bool AppHandle::manage_erased(std::type_index type, std::shared_ptr<void> value) const {
  std::lock_guard lock(state_->managed_mutex);
  return state_->managed.emplace(type, std::move(value)).second;
}

void* AppHandle::state_erased(std::type_index type) const {
  std::lock_guard lock(state_->managed_mutex);
  auto it = state_->managed.find(type);
  return it == state_->managed.end() ? nullptr : it->second.get();
}

std::optional<Window> AppHandle::window(std::string_view label) const {
  std::lock_guard lock(state_->windows_mutex);
  for (const auto& w : state_->windows)
    if (w->label == label) return Window(w);
  return std::nullopt;
}

std::vector<Window> AppHandle::windows() const {
  std::lock_guard lock(state_->windows_mutex);
  std::vector<Window> out;
  for (const auto& w : state_->windows) out.emplace_back(w);
  return out;
}

void AppHandle::exit(int code) const {
  auto state = state_;
  state->exit.request(code);
  if (!state->loop->post([state] { state->backend->quit_loop(); }))
    end_process(state->exit.requested().value_or(code));
}

// Each pool starts with its first task: a run that makes no async call starts no pool thread.
asio::thread_pool& AppHandle::worker_pool() const {
  std::call_once(state_->workers_started, [this] {
    state_->workers = std::make_unique<asio::thread_pool>(worker_threads());
  });
  return *state_->workers;
}
asio::thread_pool& AppHandle::blocking_pool() const {
  std::call_once(state_->blocking_started, [this] {
    state_->blocking = std::make_unique<asio::thread_pool>(blocking_threads);
  });
  return *state_->blocking;
}
bool AppHandle::on_main_thread() const {
  return state_->loop->on_main_thread();
}

void App::run() {
  auto state = this->state();
  state->loop->post([this, state] {
    if (!state->setup) return;
    auto setup = std::move(state->setup);
    state->setup = nullptr;
    if (auto done = setup(*this); !done) {
      orvel::platform::write_error_line("Failed to setup app: " + done.error().text());
      end_process(1);
    }
  });
  state->backend->run_loop();
  state->loop->close();
  end_process(state->exit.requested().value_or(0));
}

AppBuilder::AppBuilder() : invoke_key_(random_key()) {
  page_scripts_.push_back(with_invoke_key(page_api_script(), invoke_key_));
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

namespace detail {

App assemble(AppBuilder& builder, AppContext context, std::shared_ptr<MainLoop> loop,
             std::unique_ptr<Backend> backend) {
  // The context's global API scripts, when it asks for them, take the place of the built-in one.
  std::vector<std::string> scripts = std::move(BuilderAccess::scripts(builder));
  if (context.config.global_api && context.global_api_scripts &&
      !context.global_api_scripts->empty()) {
    scripts.clear();
    for (auto text : *context.global_api_scripts)
      scripts.push_back(with_invoke_key(text, BuilderAccess::key(builder)));
  }

  auto state = std::make_shared<AppState>(std::move(context), std::move(loop), std::move(backend));
  state->invoke_key = std::move(BuilderAccess::key(builder));
  state->page_scripts = std::move(scripts);
  state->handler = std::move(BuilderAccess::handler(builder));
  state->setup = std::move(BuilderAccess::setup(builder));

  App app(state);
  std::vector<CommandGroup> available = core_groups();
  for (auto& g : state->backend->groups()) available.push_back(std::move(g));
  for (std::string_view name : builtin_group_order) {
    for (auto& g : available) {
      if (g.name != name || (!g.handler && g.commands.empty())) continue;
      for (auto& [command, run] : g.commands)
        state->commands.emplace(std::string(plugin_prefix) + g.name + "|" + command,
                                std::move(run));
      state->groups.emplace(g.name, std::move(g.handler));
    }
  }
  return app;
}

}  // namespace detail
}  // namespace deskview

namespace deskview::detail {

AppState::~AppState() {
  // Queued work may hold windows, which hold the loop: dropping it unrun breaks that cycle.
  loop->close();
  // The last handle may be dropped by a task of a pool, which cannot join itself: that pool is
  // stopped and joined and freed by a thread of its own once the task has returned.
  for (auto* pool : {&workers, &blocking}) {
    if (!*pool) continue;
    (*pool)->stop();
    if ((*pool)->get_executor().running_in_this_thread()) {
      std::thread([p = std::unique_ptr<asio::thread_pool>(pool->release())] {
        p->join();
      }).detach();
    }
  }
}

}  // namespace deskview::detail
