/*
 * Builds an App on the headless backend, linking main loop and backend to each other before
 * assemble takes both.
 */
#include "deskview/app.hpp"
#include "headless_backend.hpp"

namespace deskview {

std::expected<App, Error> AppBuilder::build(AppContext context) {
  auto backend = std::make_unique<headless::HeadlessBackend>();
  // Stays valid after the move below, which hands over ownership without moving the object.
  auto* raw = backend.get();
  auto loop = std::make_shared<detail::MainLoop>([raw] { raw->wake(); });
  raw->attach(loop);
  return detail::assemble(*this, std::move(context), std::move(loop), std::move(backend));
}

}  // namespace deskview
