// Events to pages: listeners by web view, native emit, and the built-in `event` group.
#include "deskview/args.hpp"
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

// Reads the text arguments that every event command names, in order.
std::expected<std::vector<std::string>, std::string> texts(
    const Invoke& call, std::initializer_list<std::string_view> keys) {
  std::vector<std::string> out;
  for (auto key : keys) {
    auto value = args::text(call, key);
    if (!value) return std::unexpected(value.error());
    out.push_back(std::move(*value));
  }
  return out;
}

Json payload_of(const Invoke& call) {
  const Json* args = std::get_if<Json>(&call.payload());
  if (!args || !args->is_object()) return nullptr;
  auto it = args->find("payload");
  return it == args->end() ? Json(nullptr) : *it;
}

bool handle_event_command(std::string_view command, Invoke call) {
  if (command == "listen" || command == "unlisten") {
    auto event = args::text(call, "event");
    if (!event) return call.reject(event.error()), true;
    auto id = args::u64(call, command == "listen" ? "handler" : "eventId");
    if (!id) return call.reject(id.error()), true;
    auto& registry = call.app().state()->events;
    if (command == "listen") {
      registry.listen(call.webview_label(), *event, *id);
      call.resolve(*id);
    } else {
      registry.unlisten(call.webview_label(), *event, *id);
      call.resolve(nullptr);
    }
    return true;
  }
  if (command == "emit") {
    auto named = texts(call, {"event"});
    if (!named) return call.reject(named.error()), true;
    call.app().emit((*named)[0], payload_of(call));
    call.resolve(nullptr);
    return true;
  }
  if (command == "emit_to") {
    auto named = texts(call, {"target", "event"});
    if (!named) return call.reject(named.error()), true;
    call.app().emit_to((*named)[0], (*named)[1], payload_of(call));
    call.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace

CommandGroup event_group() {
  return {"event", handle_event_command};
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
