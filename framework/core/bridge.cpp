// The native side of a page call: key, capability, then the group or the invoke handler.
#include "bridge.hpp"

#include "deskview/acl.hpp"
#include "deskview/invoke.hpp"
#include "state.hpp"

namespace deskview {
namespace detail {
namespace {

// Compares without an early exit, so the time taken says nothing about the key.
bool keys_equal(std::string_view given, std::string_view key) {
  if (given.size() != key.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < key.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ key[i]);
  return diff == 0;
}

void answer(ReplyState& reply, std::string envelope) {
  std::unique_ptr<ReplySink> sink;
  {
    std::lock_guard lock(reply.mutex);
    if (reply.answered) return;
    reply.answered = true;
    sink = std::move(reply.sink);
  }
  if (sink) sink->send(std::move(envelope));
}

std::string not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace

// The texts of {"ok": value} and {"err": error}, built around the value's own text.
std::string ok_envelope(const Json& value) {
  if (value.is_null()) return R"({"ok":null})";
  return R"({"ok":)" + script_json(value) + "}";
}
std::string err_envelope(const Json& error) {
  return R"({"err":)" + script_json(error) + "}";
}

const std::optional<orvel::platform::Url>& AddressCache::parse(std::string_view text) {
  if (!filled_ || text != text_) {
    auto parsed = orvel::platform::parse_url(text);
    url_ = parsed ? std::optional(std::move(*parsed)) : std::nullopt;
    text_ = text;
    filled_ = true;
  }
  return url_;
}

bool is_local_frontend(const orvel::platform::Url& page) {
  return page.scheme() == asset_scheme && page.hostname() == "localhost";
}

bool accepts_key(const WindowState& window, std::string_view key) {
  auto app = window.app.lock();
  return app && keys_equal(key, app->invoke_key);
}

void on_page_message(WindowState& window, PageMessage message, std::unique_ptr<ReplySink> sink) {
  auto app = window.app.lock();
  if (!app || !window.native) return;
  // A wrong or missing key gets no answer at all.
  if (!keys_equal(message.key, app->invoke_key)) return;

  auto reply = std::make_shared<ReplyState>(std::move(sink));
  Payload payload;
  if (auto* bytes = std::get_if<Bytes>(&message.body)) {
    payload = std::move(*bytes);
  } else if (const auto& text = std::get<std::string>(message.body); text == "{}") {
    payload = Json::object();  // what the page API sends for a call without arguments
  } else {
    Json args = Json::parse(text, nullptr, false);
    if (args.is_discarded()) {
      answer(*reply, err_envelope("invalid arguments: not JSON"));
      return;
    }
    payload = std::move(args);
  }
  dispatch(*app, window,
           InvokeAccess::make(AppHandle(app->shared_from_this()), Window(window.shared_from_this()),
                              window.label, window.native->url(), std::move(message.command),
                              std::move(payload), std::move(reply)));
}

void dispatch(AppState& app, WindowState& window, Invoke call) {
  const std::string command = call.command();
  auto reply = InvokeAccess::reply(call);

  if (command == channel_data_command) {
    // No channel is ever opened, so there is never data to fetch.
    call.reject("no channel data");
    return;
  }

  CallerIdentity caller;
  caller.window_label = call.window() ? call.window()->label() : std::string();
  caller.webview_label = call.webview_label();
  caller.page = window.caller_address.parse(call.url());
  caller.local_frontend = caller.page && is_local_frontend(*caller.page);
  if (!capability_allows(app.context.capability, command, caller)) {
    call.reject("Command " + command + " not allowed by ACL");
    return;
  }

  constexpr std::string_view plugin_prefix = "plugin:";
  bool handled = false;
  if (command.starts_with(plugin_prefix)) {
    std::string_view rest = std::string_view(command).substr(plugin_prefix.size());
    const auto bar = rest.find('|');
    const std::string_view group = rest.substr(0, bar);
    const std::string_view name = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
    auto it = app.groups.find(group);
    if (it == app.groups.end()) {
      call.reject("plugin " + std::string(group) + " not found");
      return;
    }
    handled = it->second(name, std::move(call));
  } else if (app.handler) {
    handled = app.handler(std::move(call));
  }
  if (!handled) answer(*reply, err_envelope(not_found(command)));
}

}  // namespace detail

void Resolver::resolve(Json value) {
  if (state_) detail::answer(*state_, detail::ok_envelope(value));
}

void Resolver::reject(Json error) {
  if (state_) detail::answer(*state_, detail::err_envelope(error));
}

bool Resolver::answered() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->answered;
}

}  // namespace deskview
