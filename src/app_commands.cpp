#include "app_commands.hpp"

#include "deskview/args.hpp"
#include "own_page.hpp"

namespace orvel::shell {

deskview::TaskResult orvel_app_ready(deskview::Invoke& call) {
  auto window = deskview::args::window(call);
  if (!window) return std::unexpected(window.error());
  if (!is_own_page(*window)) return std::unexpected("ready: not the application's own page");
  return nullptr;
}

deskview::TaskResult orvel_gate_show(deskview::Invoke& call) {
  auto window = deskview::args::window(call);
  if (!window) return std::unexpected(window.error());
  if (!is_own_page(*window)) return std::unexpected("gate: not the application's own page");
  if (auto shown = window->show(); !shown) return std::unexpected(shown.error().text());
  return nullptr;
}

}  // namespace orvel::shell
