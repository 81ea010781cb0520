/*
 * Carries out window operations for callers on any thread by moving them onto the main thread,
 * where the native window lives. The Window methods wrap a toolkit call in a lambda, and on_native
 * runs it through the loop and hands back its result or a WindowClosed error. with_webview and
 * post_to_window queue work without waiting for a result. WindowBuilder gathers settings and in
 * build creates the native window and adds its WindowState to the application's list.
 */
#include "deskview/window.hpp"

#include "deskview/window_builder.hpp"
#include "state.hpp"

namespace deskview {
namespace {

using detail::NativeWindow;
using detail::WindowState;

// Reads only the label, which is const, so it can be called off the main thread.
Error window_closed(const WindowState& w) {
  return Error(ErrorCode::WindowClosed, "window " + w.label + " is closed");
}

// Runs `op` with the native window on the main thread; a closed window answers WindowClosed.
template <class R>
std::expected<R, Error> on_native(
    const std::shared_ptr<WindowState>& w,
    std::move_only_function<std::expected<R, Error>(NativeWindow&)> op) {
  // Spares a closed window the trip to the main thread. It does not settle the matter: the window
  // may be destroyed between this test and the task's run.
  if (w->destroyed) return std::unexpected(window_closed(*w));
  // The task holds its own reference to the state, so the state outlives a Window handle dropped
  // meanwhile.
  return detail::call_on_main<R>(*w->loop,
                                 [w, op = std::move(op)]() mutable -> std::expected<R, Error> {
                                   // The deciding test: native is touched on the main thread only,
                                   // so it cannot become null between here and the call below.
                                   if (!w->native) return std::unexpected(window_closed(*w));
                                   return op(*w->native);
                                 });
}

// An operation whose toolkit call can fail.
std::expected<void, Error> attempt(
    const std::shared_ptr<WindowState>& w,
    std::move_only_function<std::expected<void, Error>(NativeWindow&)> op) {
  return on_native<void>(w, std::move(op));
}

// An operation that cannot fail once the window exists.
std::expected<void, Error> act(const std::shared_ptr<WindowState>& w,
                               std::move_only_function<void(NativeWindow&)> op) {
  // Turns a void operation into one that reports success, so the one error left to the caller is
  // that the operation could not be run.
  return attempt(w, [op = std::move(op)](NativeWindow& n) mutable -> std::expected<void, Error> {
    op(n);
    return {};
  });
}

}  // namespace

const std::string& Window::label() const {
  return state_->label;
}

std::expected<void, Error> Window::show() const {
  return attempt(state_, [](NativeWindow& n) { return n.show(); });
}
std::expected<void, Error> Window::hide() const {
  return act(state_, [](NativeWindow& n) { n.hide(); });
}
std::expected<void, Error> Window::set_focus() const {
  return attempt(state_, [](NativeWindow& n) { return n.set_focus(); });
}
// Success does not mean the state is torn down here: native is released and destroyed is set when
// on_window_event receives Destroyed.
std::expected<void, Error> Window::close() const {
  return attempt(state_, [](NativeWindow& n) { return n.close(); });
}
std::expected<void, Error> Window::maximize() const {
  return attempt(state_, [](NativeWindow& n) { return n.maximize(); });
}
std::expected<void, Error> Window::unmaximize() const {
  return attempt(state_, [](NativeWindow& n) { return n.unmaximize(); });
}
std::expected<void, Error> Window::minimize() const {
  return act(state_, [](NativeWindow& n) { n.minimize(); });
}
std::expected<void, Error> Window::set_fullscreen(bool on) const {
  return attempt(state_, [on](NativeWindow& n) { return n.set_fullscreen(on); });
}
std::expected<void, Error> Window::set_decorations(bool on) const {
  return attempt(state_, [on](NativeWindow& n) { return n.set_decorations(on); });
}
std::expected<void, Error> Window::center() const {
  return attempt(state_, [](NativeWindow& n) { return n.center(); });
}
std::expected<void, Error> Window::set_title(std::string title) const {
  return act(state_, [t = std::move(title)](NativeWindow& n) { n.set_title(t); });
}
std::expected<void, Error> Window::set_size(LogicalSize size) const {
  return attempt(state_, [size](NativeWindow& n) { return n.set_size(size); });
}

std::expected<bool, Error> Window::is_visible() const {
  return on_native<bool>(state_, [](NativeWindow& n) { return n.facts().visible; });
}
std::expected<LogicalSize, Error> Window::inner_size() const {
  return on_native<LogicalSize>(state_, [](NativeWindow& n) { return n.facts().inner_size; });
}
std::expected<WindowFacts, Error> Window::facts() const {
  return on_native<WindowFacts>(state_, [](NativeWindow& n) { return n.facts(); });
}
std::expected<std::string, Error> Window::url() const {
  return on_native<std::string>(state_, [](NativeWindow& n) { return n.url(); });
}

std::expected<void, Error> Window::navigate(const orvel::platform::Url& url) const {
  // The address is turned into a string on the calling thread, so the task does not refer to the
  // caller's url.
  return act(state_, [href = url.href()](NativeWindow& n) { n.navigate(href); });
}
std::expected<void, Error> Window::eval(std::string script) const {
  return act(state_, [s = std::move(script)](NativeWindow& n) { n.eval(s); });
}
std::expected<void, Error> Window::clear_browsing_data() const {
  return act(state_, [](NativeWindow& n) { n.clear_browsing_data(); });
}

// Callable from any thread. on_window_event copies the list under this mutex and calls the
// handlers after releasing it, so a handler may itself register another, which first hears the
// next event.
void Window::on_window_event(std::function<void(const WindowEvent&)> handler) const {
  std::lock_guard lock(state_->handlers_mutex);
  state_->handlers.push_back(std::move(handler));
}

// Returns once the routine is queued. Success therefore does not promise that it ran: if the
// window is destroyed first, the routine is dropped silently.
std::expected<void, Error> Window::with_webview(
    std::move_only_function<void(PlatformWebView&)> routine) const {
  auto w = state_;
  if (w->destroyed) return std::unexpected(window_closed(*w));
  if (!w->loop->post([w, r = std::move(routine)]() mutable {
        if (w->native) r(w->native->webview());
      }))
    return std::unexpected(detail::loop_gone());
  return {};
}

namespace detail {

void post_to_window(const std::shared_ptr<WindowState>& window,
                    std::move_only_function<void(NativeWindow&)> op) {
  auto w = window;
  auto task = [w, op = std::move(op)]() mutable {
    if (w->native) op(*w->native);
  };
  // On the main thread the operation runs before this returns, ahead of tasks still queued. From
  // other threads it is queued, and a refused post just drops it.
  if (w->loop->on_main_thread())
    task();
  else
    (void)w->loop->post(std::move(task));
}

}  // namespace detail

WindowBuilder::WindowBuilder(AppHandle app, std::string label, WindowUrl url)
    : app_(std::move(app)) {
  settings_.label = std::move(label);
  settings_.url = std::move(url);
}

WindowBuilder& WindowBuilder::title(std::string title) {
  settings_.title = std::move(title);
  return *this;
}
WindowBuilder& WindowBuilder::inner_size(double width, double height) {
  settings_.inner_size = {width, height};
  return *this;
}
WindowBuilder& WindowBuilder::min_inner_size(double width, double height) {
  settings_.min_inner_size = LogicalSize{width, height};
  return *this;
}
WindowBuilder& WindowBuilder::maximized(bool on) {
  settings_.maximized = on;
  return *this;
}
WindowBuilder& WindowBuilder::visible(bool on) {
  settings_.visible = on;
  return *this;
}
WindowBuilder& WindowBuilder::focused(bool on) {
  settings_.focused = on;
  return *this;
}
WindowBuilder& WindowBuilder::drag_drop(bool on) {
  settings_.drag_drop = on;
  return *this;
}
WindowBuilder& WindowBuilder::initialization_script(std::string text, bool top_frame_only) {
  // Adds to the list, so repeated calls keep their scripts in call order, whereas the other
  // setters replace the earlier value.
  settings_.init_scripts.push_back({std::move(text), top_frame_only});
  return *this;
}

std::expected<Window, Error> WindowBuilder::build() {
  auto app = app_.state();
  // Works on a copy of the settings, so the builder stays unchanged.
  return detail::call_on_main<Window>(
      *app->loop, [app, settings = settings_]() -> std::expected<Window, Error> {
        // The label is looked up and the window added within one main-thread task, so builds
        // started on two threads cannot both take the same label.
        if (AppHandle(app).window(settings.label))
          return std::unexpected(Error(ErrorCode::LabelInUse,
                                       "a window labelled " + settings.label + " already exists"));
        std::string first_url;
        if (const auto* external = settings.url.external_url()) {
          first_url = external->href();
        } else {
          const std::string& path = *settings.url.app_path();
          // Both "index.html" and "/index.html" become the asset origin followed by "/index.html";
          // an empty path gives the origin and "/".
          first_url = std::string(asset_origin) + (path.starts_with('/') ? "" : "/") + path;
        }
        auto state = std::make_shared<WindowState>(settings.label, app->loop, app);
        // The state has to exist first because the backend receives a reference to it. If creation
        // fails, the state has not been listed and nothing needs undoing.
        auto native = app->backend->create_window({settings, first_url, app->page_scripts}, *state);
        if (!native) return std::unexpected(native.error());
        state->native = std::move(*native);
        {
          std::lock_guard lock(app->windows_mutex);
          app->windows.push_back(state);
        }
        return Window(state);
      });
}

}  // namespace deskview
