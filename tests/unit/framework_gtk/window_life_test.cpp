// Windows that close while the application runs on the GTK backend: a reply that a worker sends
// after its window has gone is dropped, a window whose last handle goes with it is torn down
// cleanly, the remaining window keeps working, and exit() from another thread sets the code.
// The application runs in a child process (run() ends the process).
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "child_app.hpp"
#include "deskview/app.hpp"
#include "deskview/async.hpp"
#include "deskview/window_builder.hpp"

namespace deskview {
namespace {

// The page of each closing window: one slow call that its window does not live to see
// answered (only with ?slow), then a request to close its own window.
const char* const doomed_page = R"(<!doctype html><html><body><script>
(async () => {
  const api = window.__DESKVIEW__;
  if (location.search === '?slow') {
    api.core.invoke('slow');
    await api.core.invoke('slow_started');
  }
  await api.event.listen('gone', () => {});
  await api.core.invoke('close_me');
})();
</script></body></html>)";

const char* const main_page = R"(<!doctype html><html><body><script>
(async () => {
  const api = window.__DESKVIEW__;
  await api.event.listen('gone', (e) => api.core.invoke('finish', { heard: e.payload }));
  await api.core.invoke('main_ready');
})();
</script></body></html>)";

class Pages final : public AssetReader {
 public:
  std::optional<std::string> get(std::string_view path) const override {
    if (path == "/main.html") return std::string(main_page);
    if (path == "/doomed.html") return std::string(doomed_page);
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string_view>> iterate() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
};

AppContext life_context() {
  AppContext context;
  context.assets = std::make_unique<Pages>();
  context.capability.has_app_manifest = true;
  for (const char* key :
       {"slow", "slow_started", "close_me", "main_ready", "finish", "plugin:event|listen"}) {
    CommandGrant grant;
    grant.origin.local = true;
    grant.window_labels.push_back(*LabelGlob::compile("*"));
    context.capability.allowed[key].push_back(std::move(grant));
  }
  return context;
}

// What the main thread and the slow worker share.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  int destroyed = 0;
  bool main_listens = false;
};

bool handle(Invoke call, Shared& shared, const std::filesystem::path& report) {
  const std::string& name = call.command();
  if (name == "slow") {
    // Answers once both closing windows are gone and the main page listens, then tells it.
    respond_async(std::move(call), [&shared](Invoke& c) -> TaskResult {
      {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] { return shared.destroyed == 2 && shared.main_listens; });
      }
      c.resolve("too late");
      c.app().emit("gone", "bye");
      return Json(nullptr);
    });
  } else if (name == "slow_started") {
    call.resolve(nullptr);
  } else if (name == "main_ready") {
    std::lock_guard lock(shared.mutex);
    shared.main_listens = true;
    shared.changed.notify_all();
    call.resolve(nullptr);
  } else if (name == "close_me") {
    call.resolve(nullptr);
    (void)call.window()->close();
  } else if (name == "finish") {
    Json r = std::get<Json>(call.payload());
    r["windows"] = call.app().windows().size();
    r["doomed_left"] = static_cast<bool>(call.app().window("doomed-1")) ||
                       static_cast<bool>(call.app().window("doomed-2"));
    std::ofstream(report) << r.dump();
    call.resolve(nullptr);
    std::thread([app = call.app()] { app.exit(7); }).detach();
  } else {
    return false;
  }
  return true;
}

[[noreturn]] void run_app(const std::filesystem::path& report) {
  auto shared = std::make_shared<Shared>();
  AppBuilder builder;
  builder.invoke_handler(
      [shared, report](Invoke call) { return handle(std::move(call), *shared, report); });
  builder.setup([shared](App& app) -> std::expected<void, Error> {
    for (auto [label, page] : {std::pair{"main", "main.html"},
                               {"doomed-1", "doomed.html?slow"},
                               {"doomed-2", "doomed.html"}}) {
      auto window = WindowBuilder(app, label, WindowUrl::app_file(page)).title(label).build();
      if (!window) return std::unexpected(window.error());
      if (std::string_view(label) == "main") continue;
      // Holds no handle of its window, so the window's state goes with the window.
      window->on_window_event([shared](const WindowEvent& e) {
        if (e.kind != WindowEvent::Kind::Destroyed) return;
        std::lock_guard lock(shared->mutex);
        ++shared->destroyed;
        shared->changed.notify_all();
      });
    }
    return {};
  });
  testing::run_child_app(builder, life_context());
}

TEST(GtkWindowLife, ClosedWindowsDropTheirRepliesAndExitCarriesItsCode) {
  ORVEL_NEEDS(std::getenv("DISPLAY"), "needs a display (tests/support/sandbox-run)");
  const Json r = testing::run_in_child("life", run_app, 7);
  ASSERT_FALSE(r.is_discarded());
  EXPECT_EQ(r["heard"], "bye");
  EXPECT_EQ(r["windows"], 1);
  EXPECT_EQ(r["doomed_left"], false);
}

}  // namespace
}  // namespace deskview
