// The web-view side of a window: scripts, loads and addresses, navigation, script runs and
// browsing data.
#include "compat.hpp"
#include "gtk_window.hpp"
#include "load_error.hpp"

namespace deskview::gtk {
namespace {

// The same name goes to register_reply_channel and into the signal detail in
// connect_webview_signals; if the two differed, page messages would not reach on_message.
constexpr const char* channel_name = "deskview";

// Runs before the document's own scripts, at document start. The two null lists set no address
// limits, so the script goes into documents of every address; top_frame_only decides whether
// subframes get it too.
void add_script(WebKitUserContentManager* manager, const std::string& text, bool top_frame_only) {
  const UserScriptPtr script(webkit_user_script_new(
      text.c_str(),
      top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  // The manager takes its own reference, so `script` may drop ours on return.
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

GObjectPtr<WebKitUserContentManager> GtkWindowView::make_scripts(
    const detail::NativeWindowSpec& spec) {
  auto scripts = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The page API comes first, so that it exists before any other script of the document.
  for (const auto& text : spec.page_scripts) add_script(scripts.get(), text, true);
  for (const auto& init : spec.settings.init_scripts)
    add_script(scripts.get(), init.text, init.top_frame_only);
  // An empty pointer tells create that the channel could not be registered; create then gives up
  // before it has made a widget.
  if (!compat::register_reply_channel(scripts.get(), channel_name)) return {};
  return scripts;
}

// Each handler gets a raw `this`, which is why the destructor disconnects by that same pointer
// before anything else.
void GtkWindowView::connect_webview_signals() {
  const std::string message_signal =
      std::string("script-message-with-reply-received::") + channel_name;
  g_signal_connect(scripts_.get(), message_signal.c_str(), G_CALLBACK(on_message), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_.get(), "notify::uri", G_CALLBACK(on_uri_changed), this);
  g_signal_connect(view_.get(), "load-failed", G_CALLBACK(on_load_failed_signal), this);
  g_signal_connect(view_.get(), "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
}

// provisional_ is true from the start of a load until it commits. WebKit also reports FINISHED for
// a load that failed before committing, so that case clears the flag too; otherwise on_uri_changed
// would go on ignoring address changes.
void GtkWindowView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self.provisional_ = true;
      break;
    case WEBKIT_LOAD_COMMITTED:
      // The page whose document now runs; a provisional address never counts as the caller.
      self.provisional_ = false;
      self.committed_uri_ = webkit_web_view_get_uri(self.view_.get());
      // Withheld replies are dropped when the document changes, before the shared state hears of
      // the new one.
      self.withheld_.clear();
      detail::on_document_committed(self.state_);
      break;
    case WEBKIT_LOAD_FINISHED:
      self.provisional_ = false;
      break;
    default:
      break;
  }
}

// Same-document navigations (history.pushState, fragments) change the address without a load.
void GtkWindowView::on_uri_changed(GObject*, GParamSpec*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  // With a document at /a, pushState to /b arrives here with no load pending and /b is stored.
  // When a load of /c starts, its address change is skipped, and /c is stored only at commit.
  if (self.provisional_) return;
  if (const char* uri = webkit_web_view_get_uri(self.view_.get())) self.committed_uri_ = uri;
}

gboolean GtkWindowView::on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri,
                                              GError* error, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  // A true result stops the engine's default error page. Cancelled loads are passed on as well,
  // marked by `cancelled`, so the handlers must look at that field themselves.
  return self.report_load_failure(load_failure(uri, error));
}

// Handled here, a certificate failure keeps its flags and never reaches "load-failed".
gboolean GtkWindowView::on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                      GTlsCertificateFlags errors, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  return self.report_load_failure(tls_load_failure(uri, errors));
}

// False leaves the failure to the engine's own error page.
bool GtkWindowView::report_load_failure(const LoadFailure& failure) {
  if (load_failed_.empty()) return false;
  // Iterates over a copy, because a handler may call on_load_failed and make the vector
  // reallocate. A handler added that way first runs at the next failure.
  auto handlers = load_failed_;
  for (auto& h : handlers) h(*this, failure);
  return true;
}

// Runs op at once when no clearing is in progress, else queues it for clearing_done, which keeps
// the order of the calls.
void GtkWindowView::after_clearing(std::function<void()> op) {
  if (clearing_ == 0)
    op();
  else
    waiting_.push_back(std::move(op));
}

void GtkWindowView::navigate(const std::string& url) {
  // The url is captured by value, as the call may run long after the caller's string is gone.
  // `this` stays valid because the queue is a member of the view.
  after_clearing([this, url] { webkit_web_view_load_uri(view_.get(), url.c_str()); });
}

void GtkWindowView::eval(const std::string& script) {
  after_clearing([this, script] { compat::run_script(view_.get(), script.c_str()); });
}

void GtkWindowView::clear_browsing_data() {
  // A count rather than a flag, since clearings may overlap: two calls make it 2, the first to
  // finish leaves 1, and the queue runs only when the second brings it to 0.
  ++clearing_;
  // Owned by the callback, which GLib runs once whatever the outcome.
  auto window = std::make_unique<std::weak_ptr<detail::WindowState>>(state_.weak_from_this());
  // A time span of 0 sets no age limit, so all the data goes.
  webkit_website_data_manager_clear(
      webkit_web_view_get_website_data_manager(view_.get()), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<detail::WindowState>> weak(
            static_cast<std::weak_ptr<detail::WindowState>*>(data));
        ErrorPtr error;  // a failure leaves the data as it was; nothing waits on it
        (void)webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                       error.out());
        auto w = weak->lock();
        // The view may have gone while the clearing ran, so it is reached through the weak state
        // and not through a captured `this`. This runs after a failed clearing too, or the queued
        // calls would stay stuck.
        if (w && w->native) static_cast<GtkWindowView&>(*w->native).clearing_done();
      },
      window.release());
}

void GtkWindowView::clearing_done() {
  if (--clearing_ > 0) return;
  // The queue is moved out first: an op that starts another clearing and then navigates adds to
  // waiting_, which must not disturb this loop. The clear() gives the moved-from deque a known,
  // empty state.
  auto ops = std::move(waiting_);
  waiting_.clear();
  for (auto& op : ops) op();
}

void GtkWindowView::on_load_failed(
    std::function<void(PlatformWebView&, const LoadFailure&)> handler) {
  load_failed_.push_back(std::move(handler));
}

void GtkWindowView::load_html(std::string_view html) {
  // A string_view need not end in a NUL, which the C function needs, hence the copy.
  const std::string content(html);
  webkit_web_view_load_html(view_.get(), content.c_str(), nullptr);
}

// The content is shown under failed_uri, so the view's address remains the one that failed instead
// of turning into a blank one.
void GtkWindowView::load_alternate_html(std::string_view html, std::string_view failed_uri) {
  const std::string content(html), uri(failed_uri);
  webkit_web_view_load_alternate_html(view_.get(), content.c_str(), uri.c_str(), nullptr);
}

}  // namespace deskview::gtk
