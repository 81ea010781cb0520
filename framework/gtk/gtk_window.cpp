#include "gtk_window.hpp"

#include <cmath>
#include <tuple>
#include <utility>

#include "compat.hpp"
#include "load_error.hpp"
#include "window_checks.hpp"

namespace deskview::gtk {
namespace {

constexpr const char* channel_name = "deskview";

int pixels(double logical) {
  return static_cast<int>(std::lround(logical));
}

}  // namespace

// The engine's reply object of one page call. Used and released on the main thread only: when
// the loop has gone there is no main thread to release it on, and it is let go.
class EngineReply {
 public:
  EngineReply(WebKitScriptMessageReply* reply, JSCContext* context,
              std::shared_ptr<detail::MainLoop> loop)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::ref(context)),
        loop_(std::move(loop)) {}
  EngineReply(const EngineReply&) = delete;
  EngineReply& operator=(const EngineReply&) = delete;
  ~EngineReply() {
    if (loop_->on_main_thread()) {
      webkit_script_message_reply_unref(reply_);
    } else {
      (void)context_.release();
    }
  }

  void answer(const std::string& envelope) {
    auto value =
        GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), envelope.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  std::shared_ptr<detail::MainLoop> loop_;
};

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

void add_script(WebKitUserContentManager* manager, const std::string& text, bool top_frame_only) {
  WebKitUserScript* script = webkit_user_script_new(
      text.c_str(),
      top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::expected<std::unique_ptr<detail::NativeWindow>, Error> GtkWindowView::create(
    const detail::NativeWindowSpec& spec, detail::WindowState& state, WebKitWebContext* context) {
  const WindowSettings& s = spec.settings;
  auto scripts = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The page API comes first, so that it exists before any other script of the document.
  for (const auto& text : spec.page_scripts) add_script(scripts.get(), text, true);
  for (const auto& init : s.init_scripts) add_script(scripts.get(), init.text, init.top_frame_only);
  if (!compat::register_reply_channel(scripts.get(), channel_name))
    return std::unexpected(Error(ErrorCode::Engine, "cannot register the command channel"));

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", scripts.get(), nullptr));
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, s.title.c_str());
  gtk_window_set_default_size(window, pixels(s.inner_size.width), pixels(s.inner_size.height));
  if (s.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = pixels(s.min_inner_size->width);
    geometry.min_height = pixels(s.min_inner_size->height);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_focus_on_map(window, s.focused);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The web view's own handling of dropped items (it would open a dropped file as a page).
  if (!s.drag_drop) gtk_drag_dest_unset(GTK_WIDGET(view));
  if (s.maximized) gtk_window_maximize(window);

  std::unique_ptr<GtkWindowView> self(new GtkWindowView(state, window, view, scripts.get()));
  self->committed_uri_ = spec.first_url;  // until the first document commits
  self->connect_signals();
  gtk_widget_show(GTK_WIDGET(view));
  if (s.visible) gtk_widget_show(GTK_WIDGET(window));
  if (s.visible && s.focused) gtk_window_present(window);
  webkit_web_view_load_uri(view, spec.first_url.c_str());
  return self;
}

GtkWindowView::GtkWindowView(detail::WindowState& state, GtkWindow* window, WebKitWebView* view,
                             WebKitUserContentManager* scripts)
    : state_(state),
      window_(GObjectPtr<GtkWindow>::ref(window)),
      view_(GObjectPtr<WebKitWebView>::ref(view)),
      scripts_(GObjectPtr<WebKitUserContentManager>::ref(scripts)) {}

GtkWindowView::~GtkWindowView() {
  g_signal_handlers_disconnect_by_data(scripts_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void GtkWindowView::connect_signals() {
  const std::string message_signal =
      std::string("script-message-with-reply-received::") + channel_name;
  g_signal_connect(scripts_.get(), message_signal.c_str(), G_CALLBACK(on_message), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_.get(), "notify::uri", G_CALLBACK(on_uri_changed), this);
  g_signal_connect(view_.get(), "load-failed", G_CALLBACK(on_load_failed_signal), this);
  g_signal_connect(view_.get(), "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_.get(), "notify::is-active", G_CALLBACK(on_active_changed), this);
}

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
    self.withheld_.push_back(std::move(engine));
    return TRUE;
  }
  detail::PageMessage message;
  message.key = std::move(*fields.key);
  // With the right key every call is answered; one without a command name is refused by name.
  message.command = std::move(fields.cmd).value_or("");
  // The page API sends "args" or "bytes", never both; should both come, the bytes win.
  if (fields.bytes) {
    gsize length = 0;
    guchar* data = g_base64_decode(fields.bytes->c_str(), &length);
    message.body = Bytes(data, data + length);
    g_free(data);
  } else {
    message.body = std::move(fields.args).value_or("{}");
  }
  detail::on_page_message(self.state_, std::move(message),
                          std::make_unique<EngineReplySink>(
                              std::move(engine), self.state_.weak_from_this(), self.state_.loop));
  return TRUE;
}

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
  if (self.provisional_) return;
  if (const char* uri = webkit_web_view_get_uri(self.view_.get())) self.committed_uri_ = uri;
}

gboolean GtkWindowView::on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri,
                                              GError* error, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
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
  auto handlers = load_failed_;
  for (auto& h : handlers) h(*this, failure);
  return true;
}

gboolean GtkWindowView::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  detail::on_window_event(self.state_, {WindowEvent::Kind::CloseRequested});
  return FALSE;
}

void GtkWindowView::on_destroy(GtkWidget*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  self.destroyed_ = true;
  detail::on_window_event(self.state_, {WindowEvent::Kind::Destroyed});
}

void GtkWindowView::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto& self = *static_cast<GtkWindowView*>(data);
  const bool active = gtk_window_is_active(self.window_.get());
  detail::on_window_event(self.state_, {WindowEvent::Kind::Focus, active});
}

std::expected<void, Error> GtkWindowView::show() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  gtk_widget_show(GTK_WIDGET(window_.get()));
  return {};
}
void GtkWindowView::hide() {
  gtk_widget_hide(GTK_WIDGET(window_.get()));
}
std::expected<void, Error> GtkWindowView::set_focus() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  gtk_window_present(window_.get());
  return {};
}
std::expected<void, Error> GtkWindowView::close() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  gtk_window_close(window_.get());
  return {};
}
std::expected<void, Error> GtkWindowView::maximize() {
  if (auto supported = window_manager_supports(window_.get(), WmState::Maximized); !supported)
    return supported;
  gtk_window_maximize(window_.get());
  return {};
}
std::expected<void, Error> GtkWindowView::unmaximize() {
  if (auto supported = window_manager_supports(window_.get(), WmState::Maximized); !supported)
    return supported;
  gtk_window_unmaximize(window_.get());
  return {};
}
void GtkWindowView::minimize() {
  gtk_window_iconify(window_.get());
}

std::expected<void, Error> GtkWindowView::set_fullscreen(bool on) {
  if (auto supported = window_manager_supports(window_.get(), WmState::Fullscreen); !supported)
    return supported;
  if (on)
    gtk_window_fullscreen(window_.get());
  else
    gtk_window_unfullscreen(window_.get());
  return {};
}

std::expected<void, Error> GtkWindowView::set_decorations(bool on) {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  gtk_window_set_decorated(window_.get(), on);
  return {};
}

std::expected<void, Error> GtkWindowView::center() {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  GtkWindow* w = window_.get();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w));
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface)
                                : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor)
    return std::unexpected(Error(ErrorCode::Engine, "no monitor to center the window on"));
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  // A size just asked for is not the window's yet: the window manager answers later.
  if (requested_size_) std::tie(width, height) = *std::exchange(requested_size_, std::nullopt);
  gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

void GtkWindowView::set_title(const std::string& title) {
  gtk_window_set_title(window_.get(), title.c_str());
}

std::expected<void, Error> GtkWindowView::set_size(LogicalSize size) {
  if (auto usable = usable_window(window_.get()); !usable) return usable;
  auto pixels = window_pixels(size);
  if (!pixels) return std::unexpected(pixels.error());
  gtk_window_resize(window_.get(), pixels->first, pixels->second);
  requested_size_ = *pixels;
  return {};
}

WindowFacts GtkWindowView::facts() {
  GtkWindow* w = window_.get();
  WindowFacts f;
  if (const char* title = gtk_window_get_title(w)) f.title = title;
  f.visible = gtk_widget_get_visible(GTK_WIDGET(w));
  f.focused = gtk_window_is_active(w);
  f.maximized = gtk_window_is_maximized(w);
  f.decorated = gtk_window_get_decorated(w);
  f.resizable = gtk_window_get_resizable(w);
  f.scale_factor = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(w, &width, &height);
  gtk_window_get_position(w, &x, &y);
  f.inner_size = {double(width), double(height)};
  f.outer_size = f.inner_size;
  f.inner_position = f.outer_position = {double(x), double(y)};
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w))) {
    const GdkWindowState state = gdk_window_get_state(surface);
    f.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    f.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    GdkRectangle frame;
    gdk_window_get_frame_extents(surface, &frame);
    f.outer_size = {double(frame.width), double(frame.height)};
    f.outer_position = {double(frame.x), double(frame.y)};
  }
  return f;
}

void GtkWindowView::after_clearing(std::function<void()> op) {
  if (clearing_ == 0)
    op();
  else
    waiting_.push_back(std::move(op));
}

void GtkWindowView::navigate(const std::string& url) {
  after_clearing([this, url] { webkit_web_view_load_uri(view_.get(), url.c_str()); });
}

void GtkWindowView::eval(const std::string& script) {
  after_clearing([this, script] { compat::run_script(view_.get(), script.c_str()); });
}

void GtkWindowView::clear_browsing_data() {
  ++clearing_;
  auto* window = new std::weak_ptr<detail::WindowState>(state_.weak_from_this());
  webkit_website_data_manager_clear(
      webkit_web_view_get_website_data_manager(view_.get()), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<detail::WindowState>> weak(
            static_cast<std::weak_ptr<detail::WindowState>*>(data));
        ErrorPtr error;  // a failure leaves the data as it was; nothing waits on it
        (void)webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                       error.out());
        auto w = weak->lock();
        if (w && w->native) static_cast<GtkWindowView&>(*w->native).clearing_done();
      },
      window);
}

void GtkWindowView::clearing_done() {
  if (--clearing_ > 0) return;
  auto ops = std::move(waiting_);
  waiting_.clear();
  for (auto& op : ops) op();
}

void GtkWindowView::on_load_failed(
    std::function<void(PlatformWebView&, const LoadFailure&)> handler) {
  load_failed_.push_back(std::move(handler));
}

void GtkWindowView::load_html(std::string_view html) {
  const std::string content(html);
  webkit_web_view_load_html(view_.get(), content.c_str(), nullptr);
}

void GtkWindowView::load_alternate_html(std::string_view html, std::string_view failed_uri) {
  const std::string content(html), uri(failed_uri);
  webkit_web_view_load_alternate_html(view_.get(), content.c_str(), uri.c_str(), nullptr);
}

}  // namespace deskview::gtk
