// A GtkWindow holding one WebKitWebView, and the bridge's end in that web view. Three files
// implement it: gtk_window.cpp (the window), gtk_webview.cpp (the web view), gtk_bridge.cpp
// (page messages).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "gtk_bridge.hpp"
#include "native.hpp"
#include "state.hpp"

namespace deskview::gtk {

// One object serves as both the native window and the platform web view. GTK and WebKit hold its
// address as signal data, so it must stay in place until its destructor has disconnected them. It
// can outlive the GTK window, which the user may close first.
class GtkWindowView final : public detail::NativeWindow, public PlatformWebView {
 public:
  static std::expected<std::unique_ptr<detail::NativeWindow>, Error> create(
      const detail::NativeWindowSpec& spec, detail::WindowState& state, WebKitWebContext* context);
  ~GtkWindowView() override;

  std::expected<void, Error> show() override;
  void hide() override;
  std::expected<void, Error> set_focus() override;
  std::expected<void, Error> close() override;
  std::expected<void, Error> maximize() override;
  std::expected<void, Error> unmaximize() override;
  void minimize() override;
  std::expected<void, Error> set_fullscreen(bool on) override;
  std::expected<void, Error> set_decorations(bool on) override;
  std::expected<void, Error> center() override;
  void set_title(const std::string& title) override;
  std::expected<void, Error> set_size(LogicalSize size) override;
  [[nodiscard]] WindowFacts facts() override;
  // The address of the document that is running, not of a load still under way; before the first
  // commit it is the first address asked for.
  [[nodiscard]] std::string url() override { return committed_uri_; }
  void navigate(const std::string& url) override;
  void eval(const std::string& script) override;
  void clear_browsing_data() override;
  [[nodiscard]] PlatformWebView& webview() override { return *this; }

  // A borrowed WebKitWebView pointer; this object keeps the reference, so a caller who wants it
  // for longer must take one.
  [[nodiscard]] void* native_handle() override { return view_.get(); }
  // Handlers add up and run in the order they were registered. Having at least one replaces the
  // engine's error page for every failure.
  void on_load_failed(std::function<void(PlatformWebView&, const LoadFailure&)> handler) override;
  void load_alternate_html(std::string_view html, std::string_view failed_uri) override;
  void load_html(std::string_view html) override;

 private:
  GtkWindowView(detail::WindowState& state, GtkWindow* window, WebKitWebView* view,
                WebKitUserContentManager* scripts);
  // The page API, the init scripts and the bridge's channel; null when the channel fails.
  static GObjectPtr<WebKitUserContentManager> make_scripts(const detail::NativeWindowSpec& spec);
  // Connects the window's signals and, through connect_webview_signals, those of the view and the
  // script manager.
  void connect_signals();
  void connect_webview_signals();
  // Navigations and scripts wait while browsing data is being cleared.
  void after_clearing(std::function<void()> op);
  // Ends one clearing; the last one to end runs the waiting calls.
  void clearing_done();

  // The signal handlers are static because GLib calls them as C functions; the last argument is
  // the view that connected them.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_uri_changed(GObject*, GParamSpec*, gpointer self);
  static gboolean on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer self);
  static gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                GTlsCertificateFlags errors, gpointer self);
  bool report_load_failure(const LoadFailure& failure);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);

  // A reference, so the state must outlive this view; the destructor's disconnects keep late
  // signals from using it.
  detail::WindowState& state_;
  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitUserContentManager> scripts_;
  // Set by on_destroy when GTK destroys the window first, and read by the destructor.
  bool destroyed_ = false;
  // Changed at commit and by same-document navigations, never by a load that is still provisional.
  std::string committed_uri_;
  std::optional<std::pair<int, int>> requested_size_;  // by set_size, until center uses it
  // True between a load's start and its commit or end; on_uri_changed does nothing meanwhile.
  bool provisional_ = false;
  // The number of clearings in progress. Calls are added to waiting_ only while it is above zero.
  int clearing_ = 0;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::function<void(PlatformWebView&, const LoadFailure&)>> load_failed_;
  // Emptied whenever a new document commits.
  WithheldReplies withheld_;
};

}  // namespace deskview::gtk
