/*
 * Runs the GLib main loop for the application and sets up one WebKit context that all its windows
 * are created with. The constructor claims the data directories, builds the context on them and
 * registers the asset scheme, so the scheme is in place before a window can load a page. From then
 * on WebKit calls back into the backend for each asset request, which is answered from the reader
 * given by serve_assets. Other threads get work onto the main thread through wake, which has the
 * loop drain its inbox.
 */
#include "gtk_backend.hpp"

#include <gtk/gtk.h>

#include <string>

#include "deskview/window.hpp"
#include "gtk_window.hpp"
#include "state.hpp"

namespace deskview::gtk {
namespace {

GObjectPtr<WebKitWebContext> make_web_context(const DataDirs& dirs) {
  const std::string& data = dirs.data;
  // Only this function's reference to the manager ends on return; the context holds its own.
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr));
  auto web_context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  // Cookies outlive the process, as the pages expect of a browser.
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()),
      (data + "/cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return web_context;
}

void set_default_icon(const Icon& icon) {
  // An icon with too few pixels is ignored and no default is set: 16 by 16 needs at least 1024
  // bytes. The product is computed in std::size_t so that large sizes do not wrap at 32 bits.
  if (icon.rgba.size() < std::size_t{icon.width} * icon.height * 4 || icon.width == 0) return;
  BytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_default_icon(pixbuf.get());
}

// Goes by the end of the path, with case: "/index.html" gives text/html, "/INDEX.HTML" the
// fallback. The table holds string literals, so the returned pointer ends in a NUL and stays
// valid.
const char* mime_type(std::string_view path) {
  struct Kind {
    std::string_view suffix, mime;
  };
  static constexpr Kind kinds[] = {
      {".html", "text/html"},        {".htm", "text/html"},  {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},   {".json", "application/json"},
      {".svg", "image/svg+xml"},     {".png", "image/png"},  {".ico", "image/x-icon"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"}, {".woff2", "font/woff2"},
  };
  for (const auto& k : kinds)
    if (path.ends_with(k.suffix)) return k.mime.data();
  return "application/octet-stream";
}

}  // namespace

GtkBackend::GtkBackend(const AppContext& context)
    : main_loop_(g_main_loop_new(nullptr, FALSE)),
      data_dirs_(claim_data_dirs(context.config.identifier.empty() ? std::string("deskview")
                                                                   : context.config.identifier)),
      web_context_(make_web_context(data_dirs_)) {
  const std::string scheme(asset_scheme);
  // The context keeps the bare `this`, so the backend has to be there for as long as requests can
  // arrive.
  webkit_web_context_register_uri_scheme(web_context_.get(), scheme.c_str(), &serve_asset, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  if (context.default_window_icon) set_default_icon(*context.default_window_icon);
}

GtkBackend::~GtkBackend() = default;

void GtkBackend::wake(detail::MainLoop* loop) {
  // Queued at default priority, above GLib's usual idle priority, so that redraws do not hold
  // posted work back. `loop` is a bare pointer and must still exist when the callback runs.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        static_cast<detail::MainLoop*>(data)->drain();
        return G_SOURCE_REMOVE;
      },
      loop, nullptr);
}

void GtkBackend::run_loop() {
  g_main_loop_run(main_loop_.get());
}

void GtkBackend::quit_loop() {
  g_main_loop_quit(main_loop_.get());
}

void GtkBackend::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
  auto& backend = *static_cast<GtkBackend*>(self);
  auto address = orvel::platform::parse_url(webkit_uri_scheme_request_get_uri(request));
  std::optional<std::string> body;
  // A URL that does not parse, another host, a reader not yet set and an unknown path all leave
  // `body` empty and end in the same "not found" answer.
  if (address && address->hostname() == "localhost" && backend.assets_)
    body = backend.assets_->get(address->pathname());
  if (!body) {
    ErrorPtr error;
    g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const gsize size = body->size();
  // Copied, because WebKit may read the stream after this function has returned and `body` is
  // gone.
  BytesPtr bytes(g_bytes_new(body->data(), size));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  // `address` holds a value here, since `body` is only filled after it has parsed.
  webkit_uri_scheme_response_set_content_type(response.get(), mime_type(address->pathname()));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::expected<std::unique_ptr<detail::NativeWindow>, Error> GtkBackend::create_window(
    const detail::NativeWindowSpec& spec, detail::WindowState& state) {
  return GtkWindowView::create(spec, state, web_context_.get());
}

}  // namespace deskview::gtk
