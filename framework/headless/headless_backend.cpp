/*
 * Simulates a toolkit: window operations change a WindowRecord instead of a screen, and the loop
 * sleeps on a condition variable instead of a system event queue. Operations that can fail first
 * pass through attempt, which logs them and returns an injected error if one is set. Closing and
 * navigating also report to the framework through the window state, as a real window would.
 * run_loop and pump alternate between draining posted work and waiting for the flag that wake and
 * quit_loop set.
 */
#include "headless_backend.hpp"

#include <chrono>
#include <sstream>

namespace deskview::headless {

// Focus needs visibility: settings with focused true but visible false start unfocused. A window
// built visible still has a shown count of 0, since only show() raises it.
HeadlessWindow::HeadlessWindow(const detail::NativeWindowSpec& spec, detail::WindowState& state)
    : state_(state) {
  rec_.settings = spec.settings;
  rec_.page_scripts = spec.page_scripts;
  rec_.url = spec.first_url;
  rec_.title = spec.settings.title;
  rec_.visible = spec.settings.visible;
  rec_.maximized = spec.settings.maximized;
  rec_.inner_size = spec.settings.inner_size;
  rec_.focused = spec.settings.visible && spec.settings.focused;
}

// Logs before looking for a failure, so failed operations appear in ops too. The log text may
// carry arguments while the lookup uses the bare name: "set_fullscreen(on)" is logged,
// "set_fullscreen" is looked up.
std::expected<void, Error> HeadlessWindow::attempt(std::string op, std::string_view name) {
  rec_.ops.push_back(std::move(op));
  if (auto failing = failing_.find(name); failing != failing_.end())
    return std::unexpected(Error(ErrorCode::Engine, failing->second));
  return {};
}

// A failure stays until cleared, and a second text for the same operation replaces the first. Use
// the bare name: "set_size(800x600)" would match nothing.
void HeadlessWindow::fail_operation(const std::string& op, std::optional<std::string> text) {
  if (text)
    failing_.insert_or_assign(op, std::move(*text));
  else
    failing_.erase(op);
}

std::expected<void, Error> HeadlessWindow::show() {
  auto done = attempt("show", "show");
  if (!done) return done;
  // Reached only on success, so an injected failure leaves both count and visibility as they were.
  ++rec_.shown;
  rec_.visible = true;
  return {};
}

// Does not go through attempt, so hiding is counted but never appears in ops and cannot be made to
// fail. The focused flag is left as it was.
void HeadlessWindow::hide() {
  ++rec_.hidden;
  rec_.visible = false;
}

std::expected<void, Error> HeadlessWindow::set_focus() {
  auto done = attempt("set_focus", "set_focus");
  if (!done) return done;
  ++rec_.focus_requests;
  rec_.focused = true;
  return {};
}

std::expected<void, Error> HeadlessWindow::close() {
  auto done = attempt("close", "close");
  if (!done) return done;
  ++rec_.close_requests;
  // The count is raised first, so a handler reading the record sees this request. Destroyed
  // follows CloseRequested unconditionally; an injected failure returns earlier and sends neither.
  detail::on_window_event(state_, {WindowEvent::Kind::CloseRequested});
  detail::on_window_event(state_, {WindowEvent::Kind::Destroyed});
  return {};
}

std::expected<void, Error> HeadlessWindow::maximize() {
  auto done = attempt("maximize", "maximize");
  if (done) rec_.maximized = true;
  return done;
}

std::expected<void, Error> HeadlessWindow::unmaximize() {
  auto done = attempt("unmaximize", "unmaximize");
  if (done) rec_.maximized = false;
  return done;
}

std::expected<void, Error> HeadlessWindow::set_fullscreen(bool on) {
  auto done = attempt(on ? "set_fullscreen(on)" : "set_fullscreen(off)", "set_fullscreen");
  if (done) rec_.fullscreen = on;
  return done;
}

std::expected<void, Error> HeadlessWindow::set_decorations(bool on) {
  auto done = attempt(on ? "set_decorations(on)" : "set_decorations(off)", "set_decorations");
  if (done) rec_.decorated = on;
  return done;
}

std::expected<void, Error> HeadlessWindow::center() {
  auto done = attempt("center", "center");
  if (done) ++rec_.centered;
  return done;
}

std::expected<void, Error> HeadlessWindow::set_size(LogicalSize size) {
  std::ostringstream op;
  op << "set_size(" << size.width << 'x' << size.height << ')';
  auto done = attempt(op.str(), "set_size");
  if (done) rec_.inner_size = size;
  return done;
}

WindowFacts HeadlessWindow::facts() {
  WindowFacts f;
  f.title = rec_.title;
  f.visible = rec_.visible;
  f.focused = rec_.focused;
  f.maximized = rec_.maximized;
  f.minimized = rec_.minimized;
  f.fullscreen = rec_.fullscreen;
  f.decorated = rec_.decorated;
  // There is no frame in memory, so outer and inner size are equal even when decorated.
  f.inner_size = f.outer_size = rec_.inner_size;
  return f;
}

void HeadlessWindow::navigate(const std::string& url) {
  rec_.navigations.push_back(url);
  // Commits at once, with no loading phase: when navigate returns, the framework has already been
  // told of the new document.
  commit(url);
}

void HeadlessWindow::commit(std::string url) {
  // The address is set before the framework is told, so code reacting to the commit reads the new
  // url().
  rec_.url = std::move(url);
  detail::on_document_committed(state_);
}

void HeadlessWindow::on_load_failed(
    std::function<void(PlatformWebView&, const LoadFailure&)> handler) {
  ++rec_.load_failure_handlers;
  load_failed_.push_back(std::move(handler));
}

// Only records the page; the current address stays and no commit is reported.
void HeadlessWindow::load_alternate_html(std::string_view html, std::string_view failed_uri) {
  rec_.alternate_pages.emplace_back(std::string(html), std::string(failed_uri));
}

void HeadlessWindow::load_html(std::string_view html) {
  rec_.html_pages.emplace_back(html);
}

void HeadlessWindow::fail(const LoadFailure& failure) {
  // Iterates over a copy, because a handler may register another one and reallocate the vector.
  // The newcomer first runs at the next failure.
  auto handlers = load_failed_;
  for (auto& h : handlers) h(*this, failure);
}

std::expected<std::unique_ptr<detail::NativeWindow>, Error> HeadlessBackend::create_window(
    const detail::NativeWindowSpec& spec, detail::WindowState& state) {
  if (failing_builds_) return std::unexpected(Error(ErrorCode::Engine, *failing_builds_));
  return std::make_unique<HeadlessWindow>(spec, state);
}

void HeadlessBackend::run_loop() {
  for (;;) {
    // Drained without holding the mutex, since posted work may call wake() or quit_loop(), which
    // lock it.
    loop_->drain();
    std::unique_lock lock(mutex_);
    // The flag keeps a wake that arrives between the drain and this wait, so it is not lost;
    // several wakes before the wait merge into one pass.
    woken_.wait(lock, [&] { return signalled_; });
    signalled_ = false;
    if (quit_) return;
  }
}

bool HeadlessBackend::quit() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

void HeadlessBackend::quit_loop() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  // Needed as well as quit_, because the waiting predicate looks only at this flag.
  signalled_ = true;
  woken_.notify_all();
}

void HeadlessBackend::wake() {
  std::lock_guard lock(mutex_);
  signalled_ = true;
  woken_.notify_all();
}

// The condition is checked after each drain and then only after a wake, so a thread that changes
// what it reads must call notify(). The limit is fixed once at the start; wakes do not extend it.
// quit_ is not consulted, so a test can keep pumping after the loop was asked to stop.
bool HeadlessBackend::pump(const std::function<bool()>& done) {
  // A safety limit for a test that waits for something that never comes; not a timing.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    loop_->drain();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (!woken_.wait_until(lock, limit, [&] { return signalled_; })) return false;
    signalled_ = false;
  }
}

}  // namespace deskview::headless
