#include <optional>
#include <string>
#include <string_view>

#include "deskview/app.hpp"
#include "dispatcher.hpp"
#include "orvel/config/app_context.hpp"
#include "orvel/platform/thread.hpp"
#include "setup.hpp"
#include "startup.hpp"
#include "window_part.hpp"

namespace orvel::shell {

namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;
// Says what the thread is for; Linux keeps only 15 bytes of a thread's name.
constexpr std::string_view CONTEXT_THREAD_NAME = "gen-app-context";
static_assert(CONTEXT_THREAD_NAME.size() <= 15);

// The context is a large record filled by straight-line code: it is built on a thread of its own
// with a large stack, never on the main thread.
deskview::AppContext build_context_on_own_thread() {
  std::optional<deskview::AppContext> context;
  auto ran = platform::run_on_own_thread(CONTEXT_THREAD_NAME, CONTEXT_THREAD_STACK, [&context] {
    context.emplace();
    config::build_app_context(*context, config::embedded_assets());
  });
  if (!ran) stop_start("unable to create thread with 8MiB stack: " + ran.error());
  return std::move(*context);
}

}  // namespace

void desktop_main(std::vector<std::string> args) {
  if (auto defaults = apply_environment_defaults(); !defaults) stop_start(defaults.error());
  static const std::string start_address = choose_start_address(args);
  std::string title = product_title();
  args.clear();  // start-up keeps no copy of the list

  deskview::AppBuilder builder;
  builder.invoke_handler(handle_invoke);
  builder.setup([capture = SetupCapture{std::move(title), start_address}](
                    deskview::App& app) mutable { return setup_app(std::move(capture), app); });

  auto app = builder.build(build_context_on_own_thread());
  if (!app) stop_start("error while running orvel desktop shell: " + app.error().text());
  app->run();
}

}  // namespace orvel::shell
