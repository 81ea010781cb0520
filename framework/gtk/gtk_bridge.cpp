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

// The whole text, NULs included: a name cut at its first NUL would be another name. Read in
// place: a call's text can be megabytes.
class WholeText {
 public:
  explicit WholeText(JSCValue* string) : bytes_(jsc_value_to_string_as_bytes(string)) {}
  [[nodiscard]] std::string_view view() const {
    if (!bytes_) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes_.get(), &size));
    return data ? std::string_view(data, size) : std::string_view();
  }

 private:
  BytesPtr bytes_;
};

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
  auto sink = std::make_unique<EngineReplySink>(
      std::make_unique<EngineReply>(reply, jsc_value_get_context(value), self.state_.loop),
      self.state_.weak_from_this(), self.state_.loop);
  // Anything but a text is a message without the key.
  if (jsc_value_is_string(value)) {
    const WholeText text(value);
    auto unanswered =
        detail::on_page_call(self.state_, text.view(), self.committed_uri_, std::move(sink));
    if (unanswered) self.withheld_.keep(std::move(unanswered));
  } else {
    self.withheld_.keep(std::move(sink));
  }
  return TRUE;
}

}  // namespace deskview::gtk
