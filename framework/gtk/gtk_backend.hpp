// The GTK 3 + WebKitGTK backend: the GLib main loop, the web context with the asset scheme,
// and the windows.
#pragma once

#include <memory>

#include <webkit2/webkit2.h>

#include "data_dirs.hpp"
#include "deskview/builtin_groups.hpp"
#include "deskview/context.hpp"
#include "gobject_ptr.hpp"
#include "main_loop.hpp"
#include "native.hpp"

namespace deskview::gtk {

class GtkBackend final : public detail::Backend {
 public:
  // Main thread, after gtk_init. Keeps nothing of `context`.
  explicit GtkBackend(const AppContext& context);
  ~GtkBackend() override;

  [[nodiscard]] std::expected<std::unique_ptr<detail::NativeWindow>, Error> create_window(
      const detail::NativeWindowSpec& spec, detail::WindowState& state) override;
  void run_loop() override;
  void quit_loop() override;
  std::vector<CommandGroup> groups() override { return builtin_command_groups(gtk_toolkit()); }

  // The embedded front end, owned by the application.
  void serve_assets(const AssetReader* assets) { assets_ = assets; }

  // The wake-up of the main loop's inbox: any thread.
  static void wake(detail::MainLoop* loop);

 private:
  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);

  const AssetReader* assets_ = nullptr;
  MainLoopPtr main_loop_;
  DataDirs data_dirs_;  // before the web context, which uses them
  GObjectPtr<WebKitWebContext> web_context_;
};

}  // namespace deskview::gtk
