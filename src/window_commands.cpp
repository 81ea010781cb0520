#include "window_commands.hpp"

#include <algorithm>

#include "desktop_bridge.hpp"
#include "deskview/args.hpp"
#include "deskview/window_builder.hpp"
#include "orvel/platform/process.hpp"
#include "orvel/settings.hpp"
#include "script_quote.hpp"
#include "window_address.hpp"
#include "window_label.hpp"

namespace orvel::shell {

namespace args = deskview::args;

namespace {

constexpr double DEFAULT_WIDTH = 1280;
constexpr double DEFAULT_HEIGHT = 800;
constexpr std::string_view DEFAULT_TITLE = "اورول";

struct Range {
  double low, high;
};

double within(std::optional<double> value, double fallback, Range range) {
  return std::min(std::max(value.value_or(fallback), range.low), range.high);
}

deskview::TaskResult reply(std::expected<void, deskview::Error> done) {
  if (!done) return std::unexpected(done.error().text());
  return nullptr;
}

deskview::TaskResult resize(const deskview::Window& window, deskview::LogicalSize size) {
  // Leaving full screen and the maximized state first lets the size take effect.
  (void)window.set_fullscreen(false);
  (void)window.unmaximize();
  if (auto sized = window.set_size(size); !sized) return std::unexpected(sized.error().text());
  (void)window.center();
  return nullptr;
}

// Shows and focuses a window that already exists; neither outcome counts.
deskview::TaskResult bring_forward(const deskview::Window& window) {
  (void)window.show();
  (void)window.set_focus();
  return nullptr;
}

// The built-in start address in its parsed text; main may run on an override.
const std::string& builtin_start_href() {
  static const std::string href = [] {
    auto parsed = platform::parse_url(settings::START_ADDRESS);
    return parsed ? parsed->href() : std::string(settings::START_ADDRESS);
  }();
  return href;
}

}  // namespace

deskview::LogicalSize window_ctl_size(std::optional<double> width, std::optional<double> height) {
  return {within(width, DEFAULT_WIDTH, {320, 7680}), within(height, DEFAULT_HEIGHT, {240, 4320})};
}

deskview::LogicalSize new_window_size(std::optional<double> width, std::optional<double> height) {
  return {within(width, DEFAULT_WIDTH, {480, 7680}), within(height, DEFAULT_HEIGHT, {360, 4320})};
}

std::string window_init_script(std::string_view start_address, std::string_view desktop_bridge) {
  std::string script = "window.__OV_PANEL_URL=";
  script += quote_script_string(start_address);
  script += ";\n";
  script += desktop_bridge;
  return script;
}

deskview::TaskResult orvel_window_ctl(deskview::Invoke& call) {
  auto decoded = args::read(call, args::CallerWindow{}, args::Text{"op"},
                            args::OptionalNumber{"width"}, args::OptionalNumber{"height"});
  if (!decoded) return std::unexpected(decoded.error());
  auto& [window, op, width, height] = *decoded;
  if (op == "size") return resize(window, window_ctl_size(width, height));
  if (op == "close") return reply(window.close());
  if (op == "front") {
    (void)window.show();
    return reply(window.set_focus());
  }
  if (op == "framed") return reply(window.set_decorations(true));
  if (op == "frameless") return reply(window.set_decorations(false));
  if (op == "maximize") return reply(window.maximize());
  if (op == "fullscreen") return reply(window.set_fullscreen(true));
  return std::unexpected("orvel_window_ctl: unknown op");
}

deskview::TaskResult orvel_open_window(deskview::Invoke& call) {
  auto decoded = args::read(call, args::Text{"url"}, args::OptionalNumber{"width"},
                            args::OptionalNumber{"height"}, args::OptionalText{"label"},
                            args::OptionalText{"title"});
  if (!decoded) return std::unexpected(decoded.error());
  auto& [url, width, height, label_arg, title] = *decoded;
  auto address =
      check_window_address(settings::START_ADDRESS, url,
                           {"orvel_open_window: no panel address", "orvel_open_window: bad address",
                            "orvel_open_window: foreign host refused"});
  if (!address) return std::unexpected(address.error());
  const std::string label = sanitize_window_label(label_arg);

  const deskview::AppHandle app = args::app(call);
  if (auto existing = app.window(label)) return bring_forward(*existing);
  const deskview::LogicalSize size = new_window_size(width, height);
  auto built =
      deskview::WindowBuilder(app, label, deskview::WindowUrl::external(std::move(*address)))
          .title(title ? std::move(*title) : std::string(DEFAULT_TITLE))
          .inner_size(size.width, size.height)
          .focused(true)
          .initialization_script(window_init_script(builtin_start_href(), desktop_bridge_script()),
                                 true)
          .build();
  if (!built) {
    // Another call built it meanwhile: the page asked for that window, and it is there.
    if (built.error().code() == deskview::ErrorCode::LabelInUse) {
      if (auto existing = app.window(label)) return bring_forward(*existing);
    }
    return std::unexpected(built.error().text());
  }
  (void)built->set_focus();
  return nullptr;
}

deskview::TaskResult orvel_open_app_window(deskview::Invoke& call) {
  auto decoded = args::read(call, args::Text{"url"});
  if (!decoded) return std::unexpected(decoded.error());
  auto& [url] = *decoded;
  auto address = check_window_address(
      settings::START_ADDRESS, url,
      {"orvel_open_app_window: no panel address", "bad address", "foreign host refused"});
  if (!address) return std::unexpected(address.error());
  auto program = platform::own_executable_path();
  if (!program) return std::unexpected(program.error().message());
  platform::ProcessSpec spec;
  spec.program = program->string();
  spec.args = {address->href()};
  if (auto started = platform::spawn_detached(spec); !started)
    return std::unexpected(started.error().message());
  return nullptr;
}

}  // namespace orvel::shell
