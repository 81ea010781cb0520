// The `window` group (the read-only queries and the maximize toggle) and the `webview` group.
// Each acts on the calling window unless `label` names another.
#include "deskview/args.hpp"
#include "group_common.hpp"
#include "group_factories.hpp"

namespace deskview::detail {
namespace {

using Pick = std::function<Json(const WindowFacts&)>;

GroupCommand from_facts(std::string_view name, Pick pick) {
  return {name, [pick = std::move(pick)](Invoke& call) -> TaskResult {
            auto w = args::target_window(call);
            if (!w) return std::unexpected(w.error());
            auto facts = w->facts();
            if (!facts) return std::unexpected(facts.error().text());
            return pick(*facts);
          }};
}

// A query that the toolkit answers with the target window's web view.
GroupCommand from_toolkit(std::string_view name, std::shared_ptr<Toolkit> toolkit,
                          std::function<Json(Toolkit&, PlatformWebView&)> ask) {
  return {name, [toolkit = std::move(toolkit), ask = std::move(ask)](Invoke& call) -> TaskResult {
            auto w = args::target_window(call);
            if (!w) return std::unexpected(w.error());
            return on_webview<Json>(*w, [&](PlatformWebView& v) { return ask(*toolkit, v); });
          }};
}

Json monitor_json(const std::optional<MonitorInfo>& m) {
  if (!m) return nullptr;
  return {{"name", m->name ? Json(*m->name) : Json(nullptr)},
          {"size", size_json(m->size)},
          {"position", position_json(m->position)},
          {"scaleFactor", m->scale_factor}};
}

bool contains(const MonitorInfo& m, double x, double y) {
  return x >= m.position.x && x < m.position.x + m.size.width && y >= m.position.y &&
         y < m.position.y + m.size.height;
}

TaskResult monitor_from_point(Invoke& call, Toolkit& toolkit) {
  auto args = args::read(call, args::Number{"x"}, args::Number{"y"}, args::TargetWindow{});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [x, y, w] = *args;
  return on_webview<Json>(w, [&](PlatformWebView& v) {
    for (const auto& m : toolkit.monitors(v))
      if (contains(m, x, y)) return monitor_json(m);
    return Json(nullptr);
  });
}

TaskResult toggle_maximize(Invoke& call) {
  auto w = args::target_window(call);
  if (!w) return std::unexpected(w.error());
  auto facts = w->facts();
  if (!facts) return std::unexpected(facts.error().text());
  if (!facts->resizable) return nullptr;  // a window of fixed size cannot be maximized
  auto done = facts->maximized ? w->unmaximize() : w->maximize();
  if (!done) return std::unexpected(done.error().text());
  return nullptr;
}

Json labels(const AppHandle& app, bool as_webviews) {
  Json out = Json::array();
  for (const auto& w : app.windows()) {
    if (as_webviews)  // one web view a window, labelled as the window
      out.push_back({{"label", w.label()}, {"windowLabel", w.label()}});
    else
      out.push_back(w.label());
  }
  return out;
}

// The web view's place in its window, as the toolkit tells it, else the whole window.
GroupCommand webview_bounds(std::string_view name, std::shared_ptr<Toolkit> toolkit, bool size) {
  return {name, [toolkit = std::move(toolkit), size](Invoke& call) -> TaskResult {
            auto w = args::target_window(call);
            if (!w) return std::unexpected(w.error());
            auto bounds = on_webview<std::optional<WebViewBounds>>(
                *w, [&](PlatformWebView& v) { return toolkit->webview_bounds(v); });
            if (!bounds) return std::unexpected(bounds.error());
            if (!*bounds) {
              auto facts = w->facts();
              if (!facts) return std::unexpected(facts.error().text());
              *bounds = WebViewBounds{{0, 0}, facts->inner_size};
            }
            return size ? size_json((*bounds)->size) : position_json((*bounds)->position);
          }};
}

}  // namespace

CommandGroup window_group(std::shared_ptr<Toolkit> toolkit) {
  auto traits = [toolkit](std::string_view name, bool WindowTraits::*member) {
    return from_toolkit(name, toolkit, [member](Toolkit& t, PlatformWebView& v) {
      return Json(t.window_traits(v).*member);
    });
  };
  auto flag = [](std::string_view name, bool WindowFacts::*member) {
    return from_facts(name, [member](const WindowFacts& f) { return Json(f.*member); });
  };
  return table_group(
      "window",
      {
          {"get_all_windows", [](Invoke& call) -> TaskResult { return labels(call.app(), false); }},
          from_facts("title", [](const WindowFacts& f) { return Json(f.title); }),
          flag("is_visible", &WindowFacts::visible),
          flag("is_focused", &WindowFacts::focused),
          flag("is_maximized", &WindowFacts::maximized),
          flag("is_minimized", &WindowFacts::minimized),
          flag("is_fullscreen", &WindowFacts::fullscreen),
          flag("is_decorated", &WindowFacts::decorated),
          flag("is_resizable", &WindowFacts::resizable),
          flag("is_maximizable", &WindowFacts::resizable),
          from_facts("is_minimizable", [](const WindowFacts&) { return Json(true); }),
          from_facts("inner_size", [](const WindowFacts& f) { return size_json(f.inner_size); }),
          from_facts("outer_size", [](const WindowFacts& f) { return size_json(f.outer_size); }),
          from_facts("inner_position",
                     [](const WindowFacts& f) { return position_json(f.inner_position); }),
          from_facts("outer_position",
                     [](const WindowFacts& f) { return position_json(f.outer_position); }),
          from_facts("scale_factor", [](const WindowFacts& f) { return Json(f.scale_factor); }),
          traits("is_always_on_top", &WindowTraits::always_on_top),
          traits("is_closable", &WindowTraits::closable),
          traits("is_enabled", &WindowTraits::enabled),
          from_toolkit("theme", toolkit,
                       [](Toolkit& t, PlatformWebView& v) {
                         return Json(t.window_traits(v).dark_theme ? "dark" : "light");
                       }),
          from_toolkit(
              "current_monitor", toolkit,
              [](Toolkit& t, PlatformWebView& v) { return monitor_json(t.current_monitor(v)); }),
          from_toolkit(
              "primary_monitor", toolkit,
              [](Toolkit& t, PlatformWebView& v) { return monitor_json(t.primary_monitor(v)); }),
          from_toolkit("available_monitors", toolkit,
                       [](Toolkit& t, PlatformWebView& v) {
                         Json out = Json::array();
                         for (const auto& m : t.monitors(v)) out.push_back(monitor_json(m));
                         return out;
                       }),
          {"monitor_from_point",
           [toolkit](Invoke& call) { return monitor_from_point(call, *toolkit); }},
          from_toolkit("cursor_position", toolkit,
                       [](Toolkit& t, PlatformWebView& v) {
                         auto p = t.cursor_position(v);
                         return p ? position_json(*p) : Json(nullptr);
                       }),
          // Mobile notions: a desktop window has neither.
          {"activity_name", [](Invoke&) -> TaskResult { return nullptr; }},
          {"scene_identifier", [](Invoke&) -> TaskResult { return nullptr; }},
          {"internal_toggle_maximize", toggle_maximize},
      });
}

CommandGroup webview_group(std::shared_ptr<Toolkit> toolkit) {
  return table_group(
      "webview",
      {
          {"get_all_webviews", [](Invoke& call) -> TaskResult { return labels(call.app(), true); }},
          webview_bounds("webview_position", toolkit, false),
          webview_bounds("webview_size", toolkit, true),
          from_toolkit("internal_toggle_devtools", toolkit,
                       [](Toolkit& t, PlatformWebView& v) {
                         t.toggle_devtools(v);
                         return Json(nullptr);
                       }),
      });
}

}  // namespace deskview::detail
