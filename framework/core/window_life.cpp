// A window's life as the backend reports it: its events, a new document, its end.
#include "state.hpp"

namespace deskview::detail {

void on_window_event(WindowState& window, const WindowEvent& event) {
  std::vector<std::function<void(const WindowEvent&)>> handlers;
  {
    std::lock_guard lock(window.handlers_mutex);
    handlers = window.handlers;
  }
  for (auto& h : handlers) h(event);
  if (event.kind != WindowEvent::Kind::Destroyed) return;

  {
    std::lock_guard lock(window.handlers_mutex);
    window.handlers.clear();  // they may hold handles of this window
  }
  window.destroyed = true;
  auto app = window.app.lock();
  // The native window is inside its own destroy notification: let it go once that has returned.
  // Until then it may still hear from its toolkit, so the state it refers to stays alive too.
  struct Remains {
    std::shared_ptr<WindowState> state;
    std::unique_ptr<NativeWindow> native;  // goes first
  };
  if (auto native = std::move(window.native))
    (void)window.loop->post(
        [r = std::make_unique<Remains>(window.shared_from_this(), std::move(native))] {});
  if (!app) return;
  app->events.forget(window.label);
  bool last = false;
  {
    std::lock_guard lock(app->windows_mutex);
    std::erase_if(app->windows, [&](const auto& w) { return w.get() == &window; });
    last = app->windows.empty();
  }
  if (last) {
    app->exit.request(0);
    app->backend->quit_loop();
  }
}

void on_document_committed(WindowState& window) {
  if (auto app = window.app.lock()) app->events.forget(window.label);
}

}  // namespace deskview::detail
