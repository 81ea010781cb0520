// The native side of a page call: key, capability, then the group or the invoke handler.
#include "bridge.hpp"

#include "call_text.hpp"
#include "deskview/acl.hpp"
#include "deskview/invoke.hpp"
#include "deskview/texts.hpp"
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

namespace {

// Finds the command by its full name, else by its group, else among the application's own.
void run(AppState& app, Invoke call) {
  const std::string& command = call.command();
  if (auto it = app.commands.find(command); it != app.commands.end()) {
    it->second(std::move(call));
    return;
  }
  auto reply = InvokeAccess::reply(call);
  const std::string name = command;
  bool handled = false;
  if (name.starts_with(plugin_prefix)) {
    std::string_view rest = std::string_view(name).substr(plugin_prefix.size());
    const auto bar = rest.find('|');
    const std::string_view group = rest.substr(0, bar);
    auto it = app.groups.find(group);
    if (it == app.groups.end()) {
      answer(*reply, err_envelope(texts::plugin_not_found(group)));
      return;
    }
    if (it->second)
      handled =
          it->second(bar == std::string_view::npos ? "" : rest.substr(bar + 1), std::move(call));
  } else if (app.handler) {
    handled = app.handler(std::move(call));
  }
  if (!handled) answer(*reply, err_envelope(texts::command_not_found(name)));
}

}  // namespace

std::unique_ptr<ReplySink> on_page_call(WindowState& window, std::string_view text,
                                        std::string page, std::unique_ptr<ReplySink> sink) {
  auto app = window.app.lock();
  if (!app || !window.native) return nullptr;
  // A wrong or missing key gets no answer at all.
  auto key = call_key(text);
  if (!key || !keys_equal(*key, app->invoke_key)) return sink;

  auto reply = std::make_shared<ReplyState>(std::move(sink));
  auto call = parse_call_text(text);
  if (!call) {
    answer(*reply, err_envelope(texts::not_json));
    return nullptr;
  }
  if (call->command == channel_data_command) {
    // No channel is ever opened, so there is never data to fetch.
    answer(*reply, err_envelope(texts::no_channel_data));
    return nullptr;
  }
  // The caller is who the engine says: this window and the page it has committed.
  CallerIdentity caller;
  caller.window_label = window.label;
  caller.webview_label = window.label;
  caller.page = window.caller_address.parse(page);
  caller.local_frontend = caller.page && is_local_frontend(*caller.page);
  if (!capability_allows(app->context.capability, call->command, caller)) {
    answer(*reply, err_envelope(texts::command_not_allowed(call->command)));
    return nullptr;
  }
  // Read only once the call is allowed: a refused call is refused whatever it carries.
  auto payload = decode_args(call->kind, call->args);
  if (!payload) {
    answer(*reply, err_envelope(texts::not_json));
    return nullptr;
  }
  run(*app, InvokeAccess::make(AppHandle(app), Window(window.shared_from_this()), window.label,
                               std::move(page), std::string(call->command), std::move(*payload),
                               std::move(reply)));
  return nullptr;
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
