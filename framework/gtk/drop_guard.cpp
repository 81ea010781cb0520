#include "drop_guard.hpp"

#include <set>
#include <string>

#include "orvel/platform/glib_owner.hpp"
#include "orvel/platform/url.hpp"

namespace deskview::gtk {
namespace {

constexpr const char* guard_key = "deskview-drop-guard";

// A drop that the page leaves alone makes the engine load what was dropped: a navigation of the
// main frame to one of the drag's addresses, asked for before the engine finishes the drop.
struct DropGuard {
  GdkDragContext* drag = nullptr;  // the drag whose addresses `offered` holds; never dereferenced
  std::set<std::string> offered;   // addresses the drag carries, as the engine would write them
  std::set<std::string> dropped;   // those of a drop not yet finished
};

std::string normalized(const char* address) {
  auto url = orvel::platform::parse_url(address);
  return url ? url->href() : std::string(address);
}

void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                      guint, guint, gpointer user) {
  auto& guard = *static_cast<DropGuard*>(user);
  if (context != guard.drag) {
    guard.drag = context;
    guard.offered.clear();
  }
  if (orvel::platform::GStrvOwner uris{gtk_selection_data_get_uris(data)}) {
    for (gchar** u = uris.get(); *u; ++u) guard.offered.insert(normalized(*u));
  }
  // A link from a browser: its address, a line feed, its title.
  if (gtk_selection_data_get_target(data) == gdk_atom_intern_static_string("_NETSCAPE_URL")) {
    if (orvel::platform::GTextOwner text{
            reinterpret_cast<gchar*>(gtk_selection_data_get_text(data))}) {
      std::string line(text.get());
      line = line.substr(0, line.find('\n'));
      if (!line.empty()) guard.offered.insert(normalized(line.c_str()));
    }
  }
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer user) {
  auto& guard = *static_cast<DropGuard*>(user);
  guard.dropped = context == guard.drag ? guard.offered : std::set<std::string>{};
  return FALSE;  // the engine handles the drop
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer user) {
  auto& guard = *static_cast<DropGuard*>(user);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || guard.dropped.empty()) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER)
    return FALSE;
  if (!guard.dropped.contains(normalized(webkit_uri_request_get_uri(request)))) return FALSE;
  guard.dropped.clear();
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<DropGuard*>(user)->dropped.clear();
}

}  // namespace

void keep_dropped_items_in_page(WebKitWebView* view) {
  auto* guard = new DropGuard;
  g_object_set_data_full(G_OBJECT(view), guard_key, guard,
                         [](gpointer p) { delete static_cast<DropGuard*>(p); });
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), guard);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), guard);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), guard);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), guard);
}

}  // namespace deskview::gtk
