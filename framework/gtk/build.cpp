/*
 * Starts the application on GTK: opens the display, then joins main loop, backend and shared state
 * into an App.
 */
#include <gtk/gtk.h>

#include "deskview/app.hpp"
#include "gtk_backend.hpp"
#include "state.hpp"

namespace deskview {

std::expected<App, Error> AppBuilder::build(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr))
    return std::unexpected(Error(ErrorCode::Engine, "cannot open the display"));
  // The wake-up names the loop, which lives as long as the process.
  auto slot = std::make_shared<detail::MainLoop*>(nullptr);
  auto loop = std::make_shared<detail::MainLoop>([slot] { gtk::GtkBackend::wake(*slot); });
  *slot = loop.get();
  auto backend = std::make_unique<gtk::GtkBackend>(context);
  // Ownership moves into the App below, so this pointer is kept to hand over the assets from the
  // context's final place.
  auto* raw = backend.get();
  App app = detail::assemble(*this, std::move(context), std::move(loop), std::move(backend));
  raw->serve_assets(app.context().assets.get());
  return app;
}

}  // namespace deskview
