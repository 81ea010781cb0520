// Every manifest follows one rule: an `allow-` and a `deny-` permission per command, nothing
// else. So the table is written as command lists and the entries are derived from them.
#include "permission_table.hpp"

#include <array>
#include <span>
#include <string>

namespace orvel::config {
namespace {

using Names = std::span<const std::string_view>;

// The compact source of one manifest, from which build_manifest derives the full entries. The
// spans borrow the constant arrays below.
struct ManifestData {
  std::string_view key;
  Names commands;
  // When false, the two lists after it are ignored and a reference to this manifest's "default"
  // does not resolve.
  bool has_default_group = false;
  // Command names with underscores, as in `commands`; build_manifest turns them into permission
  // ids. A name absent from `commands` would yield a member with no permission behind it, and
  // resolving the group would end the process.
  Names default_allows;    // commands whose allow- permission is a member, in member order
  Names default_includes;  // manifest keys whose default group is a member, in member order
};

// clang-format off
constexpr std::array<std::string_view, 20> APP_COMMANDS = {
    "orvel_app_ready", "orvel_gate_open", "orvel_gate_show", "orvel_open_app_window",
    "orvel_open_window", "orvel_signin_forget", "orvel_signin_forget_here", "orvel_signin_mint",
    "orvel_signin_share", "orvel_signin_state", "orvel_update_begin", "orvel_update_chunk",
    "orvel_update_install", "orvel_window_ctl", "tts_available", "tts_speak", "tts_stop",
    "vimo_devtools", "vimo_private_window", "vimo_set_options"};

// The default group of "core" consists of these nine default groups, so resolving "core:default"
// reaches every built-in group. Each key needs a manifest with a default group of its own, or
// resolution fails.
constexpr std::array<std::string_view, 9> CORE_INCLUDES = {
    "core:path", "core:event", "core:window", "core:webview", "core:app", "core:image",
    "core:resources", "core:menu", "core:tray"};

// The array size must change together with the list. Too many names fail to compile, but too few
// leave blank names at the end, which would become entries with the bare ids "allow-" and "deny-".
// The same holds for the other lists.
constexpr std::array<std::string_view, 15> APP_GROUP_COMMANDS = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
    "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "deskview_version",
    "version"};

// Eight of the fifteen. Left out are hiding and showing the application, the default window icon,
// the two data-store commands, the theme and the dock visibility.
constexpr std::array<std::string_view, 8> APP_GROUP_DEFAULT = {
    "version", "name", "deskview_version", "identifier", "bundle_type", "register_listener",
    "remove_listener", "supports_multiple_windows"};

constexpr std::array<std::string_view, 4> EVENT_COMMANDS = {
    "emit", "emit_to", "listen", "unlisten"};

// All four event commands, in a different order; only the order of the group's members depends on
// it.
constexpr std::array<std::string_view, 4> EVENT_DEFAULT = {
    "listen", "unlisten", "emit", "emit_to"};

constexpr std::array<std::string_view, 5> IMAGE_COMMANDS = {
    "from_bytes", "from_path", "new", "rgba", "size"};

// Again the full command list, so a command added above must be added here too if the default
// group is to keep covering everything.
constexpr std::array<std::string_view, 5> IMAGE_DEFAULT = {
    "new", "from_bytes", "from_path", "rgba", "size"};

constexpr std::array<std::string_view, 22> MENU_COMMANDS = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"};

// All 22 menu commands.
constexpr std::array<std::string_view, 22> MENU_DEFAULT = {
    "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
    "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
    "is_checked", "set_checked", "set_icon"};

constexpr std::array<std::string_view, 8> PATH_COMMANDS = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory"};

// All eight path commands.
constexpr std::array<std::string_view, 8> PATH_DEFAULT = {
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
    "is_absolute"};

// Serves both as the command list and as the default list of its manifest, so a name added here is
// granted by default at once.
constexpr std::array<std::string_view, 1> RESOURCES_COMMANDS = {
    "close"};

constexpr std::array<std::string_view, 12> TRAY_COMMANDS = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible"};

// All twelve tray commands.
constexpr std::array<std::string_view, 12> TRAY_DEFAULT = {
    "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
    "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
    "set_show_menu_on_left_click"};

constexpr std::array<std::string_view, 18> WEBVIEW_COMMANDS = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
    "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show",
    "webview_size"};

// Four of the eighteen: three queries and the devtools toggle. Creating, closing, moving or
// resizing a webview still has permissions in the table, but the default group does not grant
// them.
constexpr std::array<std::string_view, 4> WEBVIEW_DEFAULT = {
    "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"};

// The largest list: 78 commands give 156 permissions. The default group below takes 28 of them, so
// the other 50, such as "close" or "set_title", stay ungranted unless something else refers to
// them.
constexpr std::array<std::string_view, 78> WINDOW_COMMANDS = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable", "set_fullscreen",
    "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
    "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable",
    "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar",
    "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show",
    "start_dragging", "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize",
    "unminimize"};

// The read-only queries and the one toggle the title bar needs.
constexpr std::array<std::string_view, 28> WINDOW_DEFAULT = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
    "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
    "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled",
    "title", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
    "cursor_position", "theme", "is_always_on_top", "activity_name", "scene_identifier",
    "internal_toggle_maximize"};
// clang-format on

// In the table's order (the byte order of the keys).
const std::array<ManifestData, 11> MANIFESTS = {{
    {APP_MANIFEST, APP_COMMANDS, false, {}, {}},
    {"core", {}, true, {}, CORE_INCLUDES},
    {"core:app", APP_GROUP_COMMANDS, true, APP_GROUP_DEFAULT, {}},
    {"core:event", EVENT_COMMANDS, true, EVENT_DEFAULT, {}},
    {"core:image", IMAGE_COMMANDS, true, IMAGE_DEFAULT, {}},
    {"core:menu", MENU_COMMANDS, true, MENU_DEFAULT, {}},
    {"core:path", PATH_COMMANDS, true, PATH_DEFAULT, {}},
    {"core:resources", RESOURCES_COMMANDS, true, RESOURCES_COMMANDS, {}},
    {"core:tray", TRAY_COMMANDS, true, TRAY_DEFAULT, {}},
    {"core:webview", WEBVIEW_COMMANDS, true, WEBVIEW_DEFAULT, {}},
    {"core:window", WINDOW_COMMANDS, true, WINDOW_DEFAULT, {}},
}};

// Ids use dashes where commands use underscores: "allow-" and "set_title" give "allow-set-title".
// The prefix is copied unchanged.
std::string permission_id(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

// Derives two permissions per command and, if asked, the default group. "core:webview" ends up
// with 36 permissions and a group of four members; "core" has no commands, so it gets no
// permissions and a group of nine members.
deskview::PermissionManifest build_manifest(const ManifestData& data) {
  deskview::PermissionManifest m;
  // The map keeps byte order, which puts every allow- entry before every deny- entry.
  for (std::string_view command : data.commands) {
    std::string id = permission_id("allow-", command);
    // The id is both the map key and the entry's own name, while the allowed command keeps its
    // underscores, because command keys are later built from that spelling.
    m.permissions.insert_or_assign(id, deskview::PermissionEntry{id, {std::string(command)}, {}});
  }
  // The same entry with the command in the denied list instead. Default groups never name these,
  // so a deny- permission takes effect only when something refers to it explicitly.
  for (std::string_view command : data.commands) {
    std::string id = permission_id("deny-", command);
    m.permissions.insert_or_assign(id, deskview::PermissionEntry{id, {}, {std::string(command)}});
  }
  if (data.has_default_group) {
    deskview::PermissionGroup group{std::string(DEFAULT_GROUP), {}, {}};
    // Written with the manifest key, as in "core:path:default", because the colon tells the
    // resolver to look in another manifest. The members added below have no colon and stay within
    // this one.
    for (std::string_view key : data.default_includes)
      group.members.push_back(std::string(key) + ":" + std::string(DEFAULT_GROUP));
    for (std::string_view command : data.default_allows)
      group.members.push_back(permission_id("allow-", command));
    m.default_group = std::move(group);
  }
  return m;
}

}  // namespace

// Builds a fresh table on each call, which the caller owns. The eleven manifests hold 183 commands
// and so 366 permissions.
deskview::PermissionTable build_permission_table() {
  deskview::PermissionTable table;
  for (const ManifestData& data : MANIFESTS)
    table.insert_or_assign(std::string(data.key), build_manifest(data));
  return table;
}

}  // namespace orvel::config
