/*
 * Lets a test play the page, the user and the failing toolkit against windows held in memory, and
 * read back what happened. Calls go in with a ProbeSink as their reply channel; it fills a shared
 * ReplyProbe, which the test keeps, and then wakes the loop. Functions that touch a window's
 * native side hop to the main thread through call_on_main, so they need that thread to be the
 * caller or to be running the loop. The loop functions expect the main thread as caller.
 */
#include <chrono>

#include "call_text.hpp"
#include "deskview/headless.hpp"
#include "headless_backend.hpp"

namespace deskview::headless {
namespace {

// The cast is unchecked, so the application must have been built with the headless backend.
HeadlessBackend& backend_of(const AppHandle& app) {
  return static_cast<HeadlessBackend&>(*app.state()->backend);
}

// Gives null once the window has no native side; callers test for that and then do nothing.
HeadlessWindow* native_of(const Window& window) {
  return static_cast<HeadlessWindow*>(window.state()->native.get());
}

// Records the answer; an answer for a window that has gone counts as dropped. An answer from
// another thread wakes a test that runs the loop until it arrives.
class ProbeSink final : public detail::ReplySink {
 public:
  ProbeSink(std::shared_ptr<ReplyProbe> probe, std::optional<Window> window,
            std::weak_ptr<detail::AppState> app)
      : probe_(std::move(probe)), window_(std::move(window)), app_(std::move(app)) {}
  void send(std::string envelope) override {
    probe_->deliver(std::move(envelope), window_ && window_->state()->destroyed);
    // The probe is filled before the wake, so a run_until condition that reads it already sees the
    // answer. Once the application is gone the answer is still recorded and only the wake is
    // skipped.
    if (auto app = app_.lock()) backend_of(AppHandle(app)).wake();
  }

 private:
  std::shared_ptr<ReplyProbe> probe_;
  std::optional<Window> window_;
  // Weak, so a reply that is still pending does not itself keep the application alive.
  std::weak_ptr<detail::AppState> app_;
};

}  // namespace

bool ReplyProbe::answered() const {
  std::lock_guard lock(mutex_);
  return answers_ > 0;
}
bool ReplyProbe::ok() const {
  std::lock_guard lock(mutex_);
  return ok_;
}
Json ReplyProbe::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}
int ReplyProbe::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}
bool ReplyProbe::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::string ReplyProbe::envelope() const {
  std::lock_guard lock(mutex_);
  return envelope_;
}

// Only sleeps on the probe and runs no posted work. When the answer depends on the main loop, call
// this from another thread, or use run_until on the main thread.
bool ReplyProbe::wait() const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return answers_ > 0; });
}

// The key present decides the outcome: {"ok":3} gives ok() true and value() 3, {"err":"no"} gives
// false and "no". A second answer overwrites the first but raises the count to 2, so a test can
// detect it.
void ReplyProbe::deliver(std::string envelope, bool window_gone) {
  const Json parsed = Json::parse(envelope);
  std::lock_guard lock(mutex_);
  ++answers_;
  dropped_ = window_gone;
  ok_ = parsed.contains("ok");
  value_ = ok_ ? parsed["ok"] : parsed["err"];
  envelope_ = std::move(envelope);
  changed_.notify_all();
}

std::expected<WindowRecord, Error> record(const Window& window) {
  auto w = window.state();
  // The record is copied while on the main thread, so later window activity does not change the
  // caller's snapshot.
  return detail::call_on_main<WindowRecord>(*w->loop, [w]() -> std::expected<WindowRecord, Error> {
    if (!w->native) return std::unexpected(Error(ErrorCode::WindowClosed, "window closed"));
    return static_cast<HeadlessWindow&>(*w->native).rec();
  });
}

MadeInvoke make_invoke(const AppHandle& app, Call call) {
  auto probe = std::make_shared<ReplyProbe>();
  std::string label = call.webview_label;
  std::string url = call.url.value_or("");
  if (call.window) {
    // An empty label counts as not given, whereas an explicitly empty url is kept, because only a
    // missing optional takes the window's address.
    if (label.empty()) label = call.window->label();
    if (!call.url) url = call.window->url().value_or("");
  }
  // The sink copies call.window here, before the return statement moves it into the invoke.
  auto reply = std::make_shared<detail::ReplyState>(
      std::make_unique<ProbeSink>(probe, call.window, app.state()));
  return {detail::InvokeAccess::make(app, std::move(call.window), std::move(label), std::move(url),
                                     std::move(call.command), std::move(call.payload),
                                     std::move(reply)),
          probe};
}

std::shared_ptr<ReplyProbe> page_call(const Window& window, std::string_view key,
                                      std::string command, Payload payload) {
  return page_post(window, detail::make_call_text(key, command, payload));
}

std::shared_ptr<ReplyProbe> page_post(const Window& window, std::string text) {
  auto probe = std::make_shared<ReplyProbe>();
  // The lambda below captures locals by reference, which works because call_on_main returns only
  // after it has run. The caller gets the probe even if nobody answers; answered() then stays
  // false.
  auto w = window.state();
  auto sink = std::make_unique<ProbeSink>(probe, window, w->app);
  (void)detail::call_on_main<bool>(*w->loop, [&]() -> std::expected<bool, Error> {
    // The caller address comes from the window, not from the posted text, and is empty when the
    // native side is gone.
    const std::string page = w->native ? w->native->url() : std::string();
    (void)detail::on_page_call(*w, text, page, std::move(sink));  // unanswered: let go
    return true;
  });
  return probe;
}

std::string invoke_key(const AppHandle& app) {
  return app.state()->invoke_key;
}

std::expected<void, Error> run_setup(App& app) {
  auto state = app.state();
  if (!state->setup) return {};
  // The hook is taken out and the slot cleared before the call, so it runs at most once, even if
  // it calls run_setup itself; later calls return success.
  auto setup = std::move(state->setup);
  state->setup = nullptr;
  return setup(app);
}

void run_pending(const AppHandle& app) {
  app.state()->loop->drain();
}

bool run_until(const AppHandle& app, const std::function<bool()>& done) {
  return backend_of(app).pump(done);
}

void notify(const AppHandle& app) {
  backend_of(app).wake();
}

std::optional<int> loop_exit_code(const AppHandle& app) {
  // Nothing until the loop was told to quit; a quit without a requested code reads as 0.
  if (!backend_of(app).quit()) return std::nullopt;
  return app.state()->exit.requested().value_or(0);
}

void user_event(const Window& window, const WindowEvent& event) {
  auto w = window.state();
  (void)detail::call_on_main<bool>(*w->loop, [&]() -> std::expected<bool, Error> {
    if (!w->native) return true;
    // A close request takes the same path as a programmatic close: it is logged, can be made to
    // fail, and is followed by Destroyed. Other kinds go straight to the framework, and nothing
    // here updates the record for them.
    if (event.kind == WindowEvent::Kind::CloseRequested)
      (void)w->native->close();
    else
      detail::on_window_event(*w, event);
    return true;
  });
}

void page_navigated(const Window& window, std::string url) {
  auto w = window.state();
  (void)detail::call_on_main<bool>(*w->loop, [&]() -> std::expected<bool, Error> {
    // Uses commit rather than navigate, so the address changes without an entry in the record's
    // navigations.
    if (auto* n = native_of(window)) n->commit(std::move(url));
    return true;
  });
}

void load_failed(const Window& window, const LoadFailure& failure) {
  auto w = window.state();
  (void)detail::call_on_main<bool>(*w->loop, [&]() -> std::expected<bool, Error> {
    if (auto* n = native_of(window)) n->fail(failure);
    return true;
  });
}

void fail_operation(const Window& window, const std::string& op, std::optional<std::string> text) {
  auto w = window.state();
  (void)detail::call_on_main<bool>(*w->loop, [&]() -> std::expected<bool, Error> {
    if (auto* n = native_of(window)) n->fail_operation(op, std::move(text));
    return true;
  });
}

void fail_window_builds(const AppHandle& app, std::optional<std::string> text) {
  (void)detail::call_on_main<bool>(*app.state()->loop, [&]() -> std::expected<bool, Error> {
    backend_of(app).fail_builds(std::move(text));
    return true;
  });
}

}  // namespace deskview::headless
