// Events to pages: listeners by web view, native emit, and the built-in `event` group.
#include "deskview/args.hpp"
#include "group_common.hpp"
#include "groups.hpp"
#include "state.hpp"

namespace deskview {
namespace detail {

void EventRegistry::listen(const std::string& webview, const std::string& event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  listeners_[webview][event].insert(id);
}

void EventRegistry::unlisten(const std::string& webview, const std::string& event,
                             std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto view = listeners_.find(webview);
  if (view == listeners_.end()) return;
  auto ids = view->second.find(event);
  if (ids == view->second.end()) return;
  ids->second.erase(id);
  if (ids->second.empty()) view->second.erase(ids);
}

void EventRegistry::forget(const std::string& webview) {
  std::lock_guard lock(mutex_);
  listeners_.erase(webview);
}

std::vector<std::pair<std::string, std::vector<std::uint64_t>>> EventRegistry::targets(
    const std::string& event, const std::string* only_webview) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> out;
  for (const auto& [webview, events] : listeners_) {
    if (only_webview && webview != *only_webview) continue;
    auto ids = events.find(event);
    if (ids == events.end() || ids->second.empty()) continue;
    out.emplace_back(webview, std::vector<std::uint64_t>(ids->second.begin(), ids->second.end()));
  }
  return out;
}

std::string delivery_script(std::string_view event, const std::vector<std::uint64_t>& ids,
                            const OrderedJson& payload) {
  const OrderedJson delivery{{"event", event}, {"ids", ids}, {"payload", payload}};
  return "window.__DESKVIEW__.event.__deliver(" + script_json(delivery) + ");";
}

namespace {

void deliver(const AppHandle& app, std::string_view event, const OrderedJson& payload,
             const std::string* only) {
  for (const auto& [webview, ids] : app.state()->events.targets(std::string(event), only)) {
    auto window = app.window(webview);  // one web view per window, labelled alike
    if (!window) continue;
    post_to_window(window->state(), [script = delivery_script(event, ids, payload)](
                                        NativeWindow& n) { n.eval(script); });
  }
}

Json payload_of(const Invoke& call) {
  const Json* args = std::get_if<Json>(&call.payload());
  if (!args || !args->is_object()) return nullptr;
  auto it = args->find("payload");
  return it == args->end() ? Json(nullptr) : *it;
}

TaskResult listen(Invoke& call) {
  auto args = args::read(call, args::Text{"event"}, args::U64{"handler"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [event, id] = *args;
  call.app().state()->events.listen(call.webview_label(), event, id);
  return id;
}

TaskResult unlisten(Invoke& call) {
  auto args = args::read(call, args::Text{"event"}, args::U64{"eventId"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [event, id] = *args;
  call.app().state()->events.unlisten(call.webview_label(), event, id);
  return nullptr;
}

TaskResult emit(Invoke& call) {
  auto args = args::read(call, args::Text{"event"});
  if (!args) return std::unexpected(std::move(args.error()));
  call.app().emit(std::get<0>(*args), payload_of(call));
  return nullptr;
}

TaskResult emit_to(Invoke& call) {
  auto args = args::read(call, args::Text{"target"}, args::Text{"event"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [target, event] = *args;
  call.app().emit_to(target, event, payload_of(call));
  return nullptr;
}

}  // namespace

CommandGroup event_group() {
  return table_group(
      "event", {{"listen", listen}, {"unlisten", unlisten}, {"emit", emit}, {"emit_to", emit_to}});
}

std::vector<CommandGroup> core_groups() {
  return {event_group()};
}

}  // namespace detail

void AppHandle::emit(std::string_view event, const Json& payload) const {
  detail::deliver(*this, event, OrderedJson(payload), nullptr);
}

void AppHandle::emit_ordered(std::string_view event, const OrderedJson& payload) const {
  detail::deliver(*this, event, payload, nullptr);
}

void AppHandle::emit_to(std::string_view target, std::string_view event,
                        const Json& payload) const {
  const std::string only(target);
  detail::deliver(*this, event, OrderedJson(payload), &only);
}

}  // namespace deskview
