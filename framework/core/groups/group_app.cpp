// The `app` group: what the application says about itself, and listeners of application events.
#include "deskview/args.hpp"
#include "deskview/builtin_groups.hpp"
#include "group_common.hpp"
#include "group_factories.hpp"

namespace deskview::detail {
namespace {

// Application events reach a page as events do: a listener registered here gets what the
// application emits under that name, in the calling web view.
TaskResult listener(Invoke& call, bool add) {
  auto args = args::read(call, args::Text{"event"}, args::U64{"handler"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [event, id] = *args;
  auto& registry = call.app().state()->events;
  if (!add) {
    registry.unlisten(call.webview_label(), event, id);
    return nullptr;
  }
  registry.listen(call.webview_label(), event, id);
  return id;
}

}  // namespace

CommandGroup app_group() {
  return table_group(
      "app",
      {{"version", [](Invoke& call) -> TaskResult { return call.app().config().version; }},
       {"name",
        [](Invoke& call) -> TaskResult {
          return call.app().config().product_name.value_or(call.app().package().name);
        }},
       {"identifier", [](Invoke& call) -> TaskResult { return call.app().config().identifier; }},
       // Not installed from a package kind that the framework knows of.
       {"bundle_type", [](Invoke&) -> TaskResult { return nullptr; }},
       {"deskview_version", [](Invoke&) -> TaskResult { return std::string(framework_version); }},
       {"supports_multiple_windows", [](Invoke&) -> TaskResult { return true; }},
       {"register_listener", [](Invoke& call) { return listener(call, true); }},
       {"remove_listener", [](Invoke& call) { return listener(call, false); }}});
}

}  // namespace deskview::detail
