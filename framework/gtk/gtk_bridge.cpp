// The bridge side of a window: page messages in, answers out through the engine's reply.
#include "gtk_bridge.hpp"

#include "gtk_window.hpp"

namespace deskview::gtk {

EngineReply::EngineReply(WebKitScriptMessageReply* reply, JSCContext* context,
                         std::shared_ptr<detail::MainLoop> loop)
    : reply_(ScriptReplyRef::ref(reply)),
      context_(GObjectPtr<JSCContext>::ref(context)),
      loop_(std::move(loop)) {}

EngineReply::~EngineReply() {
  if (loop_->on_main_thread()) return;
  (void)reply_.release();
  (void)context_.release();
}

void EngineReply::answer(const std::string& envelope) {
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), envelope.c_str()));
  webkit_script_message_reply_return_value(reply_.get(), value.get());
}

namespace {
// Carries an answer from any thread to the engine on the main thread; an answer for a window
// that has closed is dropped there.
class EngineReplySink final : public detail::ReplySink {
 public:
  EngineReplySink(std::unique_ptr<EngineReply> reply, std::weak_ptr<detail::WindowState> window,
                  std::shared_ptr<detail::MainLoop> loop)
      : reply_(std::move(reply)), window_(std::move(window)), loop_(std::move(loop)) {}

  ~EngineReplySink() override { release(std::move(reply_)); }

  void send(std::string envelope) override {
    auto task = [reply = std::move(reply_), window = window_, envelope = std::move(envelope)] {
      auto w = window.lock();
      if (w && !w->destroyed) reply->answer(envelope);
    };
    if (loop_->on_main_thread())
      task();
    else
      (void)loop_->post(std::move(task));
  }

 private:
  // Unanswered: the engine's object goes back on the main thread, without an answer.
  void release(std::unique_ptr<EngineReply> reply) {
    if (!reply || loop_->on_main_thread()) return;
    (void)loop_->post([r = std::move(reply)] {});
  }

  std::unique_ptr<EngineReply> reply_;
  std::weak_ptr<detail::WindowState> window_;
  std::shared_ptr<detail::MainLoop> loop_;
};

}  // namespace

// Messages come from any frame of the web view that can reach the channel; only the top-level
// document holds the key (the page API is injected there alone, and a sub-frame reaches it only
// when it shares the top-level page's origin). So every call that passes the key check is judged
// by the address of the top-level page.
gboolean GtkWindowView::on_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  auto engine =
      std::make_unique<EngineReply>(reply, jsc_value_get_context(value), self.state_.loop);
  // A message without the key (no key, or no object at all) is one with a wrong key.
  MessageFields fields;
  if (jsc_value_is_object(value)) fields = self.fields_.read(value);
  if (!fields.key || !detail::accepts_key(self.state_, *fields.key)) {
    self.withheld_.keep(std::move(engine));
    return TRUE;
  }
  detail::PageMessage message;
  message.key = std::move(*fields.key);
  // With the right key every call is answered; one without a command name is refused by name.
  message.command = std::move(fields.cmd).value_or("");
  // The page API sends "args" or "bytes", never both; should both come, the bytes win.
  if (fields.bytes) {
    gsize length = 0;
    const orvel::platform::Owned<guchar, g_free> data(
        g_base64_decode(fields.bytes->c_str(), &length));
    message.body = Bytes(data.get(), data.get() + length);
  } else {
    message.body = std::move(fields.args).value_or("{}");
  }
  detail::on_page_message(self.state_, std::move(message),
                          std::make_unique<EngineReplySink>(
                              std::move(engine), self.state_.weak_from_this(), self.state_.loop));
  return TRUE;
}

}  // namespace deskview::gtk
