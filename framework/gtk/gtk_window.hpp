// A GtkWindow holding one WebKitWebView, and the bridge's end in that web view. Three files
// implement it: gtk_window.cpp (the window), gtk_webview.cpp (the web view), gtk_bridge.cpp
// (page messages).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "gtk_bridge.hpp"
#include "native.hpp"
#include "state.hpp"

namespace deskview::gtk {

class GtkWindowView final : public detail::NativeWindow, public PlatformWebView {
 public:
  static std::expected<std::unique_ptr<detail::NativeWindow>, Error> create(
      const detail::NativeWindowSpec& spec, detail::WindowState& state, WebKitWebContext* context);
  ~GtkWindowView() override;

  void show() override;
  void hide() override;
  void set_focus() override;
  void close() override;
  void maximize() override;
  void unmaximize() override;
  void minimize() override;
  void set_fullscreen(bool on) override;
  void set_decorations(bool on) override;
  void center() override;
  void set_title(const std::string& title) override;
  void set_size(LogicalSize size) override;
  [[nodiscard]] WindowFacts facts() override;
  [[nodiscard]] std::string url() override { return committed_uri_; }
  void navigate(const std::string& url) override;
  void eval(const std::string& script) override;
  void clear_browsing_data() override;
  [[nodiscard]] PlatformWebView& webview() override { return *this; }

  [[nodiscard]] void* native_handle() override { return view_.get(); }
  void on_load_failed(std::function<void(PlatformWebView&, const LoadFailure&)> handler) override;
  void load_alternate_html(std::string_view html, std::string_view failed_uri) override;

 private:
  GtkWindowView(detail::WindowState& state, GtkWindow* window, WebKitWebView* view,
                WebKitUserContentManager* scripts);
  // The page API, the init scripts and the bridge's channel; null when the channel fails.
  static GObjectPtr<WebKitUserContentManager> make_scripts(const detail::NativeWindowSpec& spec);
  void connect_signals();
  void connect_webview_signals();
  // Navigations and scripts wait while browsing data is being cleared.
  void after_clearing(std::function<void()> op);
  void clearing_done();

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_uri_changed(GObject*, GParamSpec*, gpointer self);
  static gboolean on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);

  detail::WindowState& state_;
  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitUserContentManager> scripts_;
  bool destroyed_ = false;
  std::string committed_uri_;
  bool provisional_ = false;
  int clearing_ = 0;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::function<void(PlatformWebView&, const LoadFailure&)>> load_failed_;
  WithheldReplies withheld_;
};

}  // namespace deskview::gtk
