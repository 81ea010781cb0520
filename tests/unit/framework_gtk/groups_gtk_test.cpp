// The built-in groups on the GTK backend, called from a page in a real window: GDK monitors and
// pointer, gdk-pixbuf decoding, a GTK menu bar whose item reports its click, a popup.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fstream>

#include "child_app.hpp"
#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/texts.hpp"
#include "deskview/window_builder.hpp"

namespace deskview {
namespace {

// A 2 x 1 PNG: one opaque red pixel, one half-transparent blue one.
const char* const page = R"(<!doctype html><html><body><script>
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=';
(async () => {
  const api = window.__DESKVIEW__;
  const invoke = (c, a) => api.core.invoke(c, a);
  const call = (c, a) => invoke(c, a).then((v) => ({ ok: v }), (e) => ({ err: e }));
  const r = {};
  r.visible = await call('plugin:window|is_visible');
  r.monitors = await call('plugin:window|available_monitors');
  r.primary = await call('plugin:window|primary_monitor');
  r.current = await call('plugin:window|current_monitor');
  r.cursor = await call('plugin:window|cursor_position');
  r.theme = await call('plugin:window|theme');
  r.closable = await call('plugin:window|is_closable');
  r.webviews = await call('plugin:webview|get_all_webviews');
  r.version = await call('plugin:app|version');
  r.home = await call('plugin:path|resolve_directory', { directory: 'home' });
  r.tray = await call('plugin:tray|new');

  const png = Uint8Array.from(atob(PNG), (c) => c.charCodeAt(0));
  const image = await invoke('plugin:image|from_bytes', png);
  r.image_size = await call('plugin:image|size', { rid: image });
  r.image_rgba = await call('plugin:image|rgba', { rid: image });
  r.not_image = await call('plugin:image|from_bytes', new Uint8Array([1, 2, 3]));

  const clicks = [];
  await api.event.listen('deskview://menu-event', (e) => clicks.push(e.payload));
  const hello = await invoke('plugin:menu|new',
      { kind: 'item', id: 'hello', text: 'Hello', accelerator: 'Ctrl+H' });
  const pic = await invoke('plugin:menu|new', { kind: 'icon', text: 'Picture', icon: image });
  const file = await invoke('plugin:menu|new', { kind: 'submenu', text: 'File', items: [hello.rid, pic.rid] });
  const bar = await invoke('plugin:menu|new', { items: [file.rid] });
  r.bar = await call('plugin:menu|set_as_window_menu', { rid: bar.rid });
  r.renamed = await call('plugin:menu|set_text', { rid: file.rid, text: 'Fichier' });
  await invoke('click_hello');
  await new Promise((done) => { const check = () => clicks.length == 2 ? done() : setTimeout(check, 5); check(); });
  r.clicks = clicks;
  r.popup = await call('plugin:menu|popup', { rid: file.rid });
  // The bar takes its room once GTK has laid the window out anew.
  for (let frame = 0; frame < 300; frame++) {
    r.webview_position = await call('plugin:webview|webview_position');
    if (r.webview_position.ok && r.webview_position.ok.y > 0) break;
    await new Promise((done) => requestAnimationFrame(done));
  }
  r.webview_size = await call('plugin:webview|webview_size');
  r.inner_size = await call('plugin:window|inner_size');
  await invoke('report', r);
})();
</script></body></html>)";

// Serves the page above as /index.html and has nothing for other paths. It lists no assets and
// gives no script hashes.
class OnePage final : public AssetReader {
 public:
  std::optional<std::string> get(std::string_view path) const override {
    if (path == "/index.html") return std::string(page);
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string_view>> iterate() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
};

// Grants what the page calls, to the local front end in the window "main" only. A command added to
// the page's script needs its key here too, or the call is refused before it reaches a handler.
AppContext groups_context() {
  AppContext context;
  // Comes back to the page through plugin:app|version and is compared in the test.
  context.config.version = "4.5.6";
  context.assets = std::make_unique<OnePage>();
  context.capability.has_app_manifest = true;
  // The first two keys are the test's own commands, answered by handle(). The tray key is granted
  // although the call is expected to fail: the error must then come from the plugin not being
  // found, not from the capability.
  for (const char* key : {"click_hello",
                          "report",
                          "plugin:tray|new",
                          "plugin:event|listen",
                          "plugin:event|unlisten",
                          "plugin:window|is_visible",
                          "plugin:window|available_monitors",
                          "plugin:window|primary_monitor",
                          "plugin:window|current_monitor",
                          "plugin:window|cursor_position",
                          "plugin:window|theme",
                          "plugin:window|is_closable",
                          "plugin:webview|get_all_webviews",
                          "plugin:webview|webview_position",
                          "plugin:webview|webview_size",
                          "plugin:window|inner_size",
                          "plugin:app|version",
                          "plugin:path|resolve_directory",
                          "plugin:image|from_bytes",
                          "plugin:image|size",
                          "plugin:image|rgba",
                          "plugin:menu|new",
                          "plugin:menu|set_as_window_menu",
                          "plugin:menu|set_text",
                          "plugin:menu|popup"}) {
    CommandGrant grant;
    grant.origin.local = true;
    grant.window_labels.push_back(*LabelGlob::compile("main"));
    context.capability.allowed[key].push_back(std::move(grant));
  }
  return context;
}

// The menu bar above the web view, or null.
GtkWidget* menu_bar_of(WebKitWebView* view) {
  GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(view));
  // The type check is also false for null, so a view without a parent ends here as well.
  if (!GTK_IS_BOX(box)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  GtkWidget* first = children ? GTK_WIDGET(children->data) : nullptr;
  // Frees the list alone. The widgets in it still belong to the container, so `first` stays usable
  // afterwards.
  g_list_free(children);
  // Without a bar, the first child is some other widget, such as the web view itself, and null is
  // the answer.
  return GTK_IS_MENU_BAR(first) ? first : nullptr;
}

// Gives null for an empty container. The argument must be a container and not null, so callers
// test each step before going one level deeper. The widget returned is borrowed.
GtkWidget* first_child(GtkWidget* container) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget* first = children ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  return first;
}

// Returns true for the two commands it takes and false for others. The call is taken by value
// because its answer may be given later, from a routine queued on the web view.
bool handle(Invoke call, const std::filesystem::path& report) {
  const std::string& name = call.command();
  if (name == "click_hello") {
    // Taken out first, since the call itself moves into the routine passed to this window.
    auto window = *call.window();
    // Clicked as the user would (the first item of the bar's first submenu), then its
    // accelerator pressed.
    (void)window.with_webview([call = std::move(call)](PlatformWebView& v) mutable {
      auto* view = static_cast<WebKitWebView*>(v.native_handle());
      // Walks bar, first submenu, first item, with null passing through each step. The page built
      // the submenu as hello then picture, so the first item is "hello".
      GtkWidget* bar = menu_bar_of(view);
      GtkWidget* file = bar ? first_child(bar) : nullptr;
      GtkWidget* submenu = file ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(file)) : nullptr;
      if (GtkWidget* hello = submenu ? first_child(submenu) : nullptr)
        gtk_menu_item_activate(GTK_MENU_ITEM(hello));
      // Accelerators are looked up on the top-level window, not on the web view. Ctrl+H activates
      // the same item again, so the page, which polls until it has two menu events, gets "hello"
      // twice.
      gtk_accel_groups_activate(G_OBJECT(gtk_widget_get_toplevel(GTK_WIDGET(view))), GDK_KEY_h,
                                GDK_CONTROL_MASK);
      // Tells the page only that both activations were made; the click events travel separately,
      // which is why the page still waits for them.
      call.resolve(nullptr);
    });
  } else if (name == "report") {
    // Copied out of the call, because the routine below outlives this function's `call` and adds
    // the bar's labels to the report.
    Json r = std::get<Json>(call.payload());
    auto window = *call.window();
    call.resolve(nullptr);
    (void)window.with_webview([r, report, app = call.app()](PlatformWebView& v) mutable {
      auto* view = static_cast<WebKitWebView*>(v.native_handle());
      GtkWidget* bar = menu_bar_of(view);
      // Set even when there is no bar, so that the test then compares an empty array instead of a
      // missing entry.
      r["bar_items"] = Json::array();
      if (bar) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
        // Reads the labels from the live widgets, so the report shows what GTK displays and not
        // what the menu commands answered. The labels are borrowed and are copied into the JSON.
        for (GList* i = items; i; i = i->next)
          r["bar_items"].push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)));
        g_list_free(items);
      }
      // The temporary stream is flushed and closed at the end of this statement, so the report is
      // complete before the exit is requested.
      std::ofstream(report) << r.dump();
      app.exit(0);
    });
  } else {
    return false;
  }
  return true;
}

// Runs in the forked child and ends with its process: report's exit(0) gives the status that
// run_in_child expects by default.
[[noreturn]] void run_app(const std::filesystem::path& report) {
  AppBuilder builder;
  builder.invoke_handler([report](Invoke call) { return handle(std::move(call), report); });
  builder.setup([](App& app) -> std::expected<void, Error> {
    auto window = WindowBuilder(app, "main", WindowUrl::app_file("index.html"))
                      .title("groups")
                      .inner_size(640, 480)
                      .build();
    // Passed on as the set-up's own error, since without this window no page would run and no
    // report would come.
    if (!window) return std::unexpected(window.error());
    return {};
  });
  testing::run_child_app(builder, groups_context());
}

TEST(GtkGroups, QueriesImagesAndMenusFromAPage) {
  ORVEL_NEEDS(std::getenv("DISPLAY"), "needs a display (tests/support/sandbox-run)");
  const Json r = testing::run_in_child("groups", run_app);
  // A discarded value means that the child left no readable report, so nothing below could be
  // compared.
  ASSERT_FALSE(r.is_discarded());

  EXPECT_EQ(r["visible"], Json({{"ok", true}}));
  ASSERT_TRUE(r["monitors"].contains("ok")) << r["monitors"];
  ASSERT_GE(r["monitors"]["ok"].size(), 1u) << r;
  const Json& monitor = r["monitors"]["ok"][0];
  EXPECT_GT(monitor["size"]["width"].get<double>(), 0);
  // These checks rely on a display with a scale of 1 whose first monitor is the primary one and
  // also holds the window.
  EXPECT_EQ(monitor["scaleFactor"], 1);
  EXPECT_EQ(r["primary"]["ok"], monitor);
  EXPECT_EQ(r["current"]["ok"], monitor);
  EXPECT_TRUE(r["cursor"]["ok"].contains("x")) << r["cursor"];
  EXPECT_TRUE(r["theme"]["ok"] == "light" || r["theme"]["ok"] == "dark") << r["theme"];
  EXPECT_EQ(r["closable"], Json({{"ok", true}}));
  // The innermost braces make one object with two members, the next ones an array holding it: a
  // single web view, in the window of the same label.
  EXPECT_EQ(r["webviews"], Json({{"ok", {{{"label", "main"}, {"windowLabel", "main"}}}}}));
  EXPECT_EQ(r["version"], Json({{"ok", "4.5.6"}}));
  EXPECT_TRUE(r["home"].contains("ok")) << r["home"];
  EXPECT_EQ(r["tray"], Json({{"err", texts::plugin_not_found("tray")}}));

  EXPECT_EQ(r["image_size"], Json({{"ok", {{"width", 2}, {"height", 1}}}}));
  // Four bytes a pixel, in the order red, green, blue, alpha: 255, 0, 0, 255 for the opaque red
  // one, then 0, 0, 255, 128 for the half-transparent blue one.
  EXPECT_EQ(r["image_rgba"], Json({{"ok", {255, 0, 0, 255, 0, 0, 255, 128}}}));
  ASSERT_TRUE(r["not_image"].contains("err"));
  // Only the prefix is fixed; the rest of the text is left open.
  EXPECT_TRUE(r["not_image"]["err"].get<std::string>().starts_with("image: ")) << r["not_image"];

  EXPECT_EQ(r["bar"], Json({{"ok", nullptr}}));
  EXPECT_EQ(r["renamed"], Json({{"ok", nullptr}}));
  // The submenu was created as "File" and renamed after the bar was installed, so this label shows
  // that set_text reaches a menu already on display.
  EXPECT_EQ(r["bar_items"], Json({"Fichier"}));
  EXPECT_EQ(r["clicks"], Json({"hello", "hello"}));
  EXPECT_EQ(r["popup"], Json({{"ok", nullptr}}));
  // The web view starts right below the menu bar, so its y is the room the bar takes.
  const double bar = r["webview_position"]["ok"]["y"].get<double>();
  EXPECT_GT(bar, 0) << r["webview_position"];
  EXPECT_EQ(r["webview_position"]["ok"]["x"], 0);
  // Bar and web view must fill the inner height exactly: with an inner height of 480 and a bar of
  // 25, the view has to be 455 high.
  EXPECT_EQ(r["webview_size"]["ok"]["height"].get<double>() + bar,
            r["inner_size"]["ok"]["height"].get<double>())
      << r["webview_size"] << r["inner_size"];
}

}  // namespace
}  // namespace deskview
