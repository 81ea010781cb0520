// One real window on the GTK backend: the page API, the bridge, events and a window operation
// from a worker, checked from the page of the embedded front end. The application runs in a
// child process (run() ends the process); the page's findings come back in a file.
#include <gtest/gtest.h>

#include <fstream>

#include "child_app.hpp"
#include "deskview/app.hpp"
#include "deskview/args.hpp"
#include "deskview/async.hpp"
#include "deskview/texts.hpp"
#include "deskview/window_builder.hpp"

namespace deskview {
namespace {

using namespace std::string_literals;

// The first line records what the initialization script saw before any page script ran. settle
// turns both outcomes into data, {ok} or {err}, so a refused call does not end the script. The
// forged messages go out before the listen and retitle round trips, which leaves time for a wrong
// answer to be counted before the report. The report comes last because its handler ends the
// application.
const char* const page = R"(<!doctype html><html><body><script>
window.__pageSawInit = window.__initSawApi === true;
(async () => {
  const r = { page_saw_init: window.__pageSawInit };
  const api = window.__DESKVIEW__;
  const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e }));
  r.echo = await settle(api.core.invoke('echo', { text: window.__hostile }));
  r.refused = await settle(api.core.invoke('not_granted'));
  r.plugin_missing = await settle(api.core.invoke('plugin:tray|new'));
  r.bytes = await settle(api.core.invoke('bytes', new Uint8Array([1, 2, 255])));
  r.nul_name = await settle(api.core.invoke('echo\u0000x'));
  // Straight to the channel, past the page API: messages with a wrong key, none, or no object,
  // and many of them; r.answered counts the answers each kind got.
  r.answered = {};
  const unanswered = (name, message) => {
    r.answered[name] = 0;
    window.webkit.messageHandlers.deskview.postMessage(message)
      .then(() => { r.answered[name] += 1; }, () => { r.answered[name] += 1; });
  };
  unanswered('wrong_key', { key: 'wrong', cmd: 'echo', args: '{}' });
  unanswered('no_key', { cmd: 'echo', args: '{}' });
  unanswered('number_key', { key: 0, cmd: 'echo', args: '{}' });
  unanswered('not_object', 'echo');
  for (let i = 0; i < 300; i++) unanswered('flood_' + i, { key: 'x' + i, cmd: 'echo' });
  const heard = [];
  const unlisten = await api.event.listen('tick', (e) => heard.push(e.payload));
  r.retitled = await settle(api.core.invoke('retitle_from_worker'));
  await new Promise((done) => { const check = () => heard.length ? done() : setTimeout(check, 5); check(); });
  r.heard = heard;
  await unlisten();
  r.location = location.href;
  await api.core.invoke('report', r);
})();
</script></body></html>)";

// Serves the one page and answers nullopt for every other path.
class OnePage final : public AssetReader {
 public:
  std::optional<std::string> get(std::string_view path) const override {
    if (path == "/index.html") return std::string(page);
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string_view>> iterate() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
};

// Holds what would break out of a script element or a quoted string, plus U+2028, a line separator
// that older JavaScript did not allow inside string literals. It travels through the
// initialization script, a call with its reply, and an event payload.
const std::string hostile = "</script>\"'));alert(1);//\u2028";

// Grants each command the page needs, except not_granted, whose refusal is under test.
// plugin:tray|new is granted on purpose, so that its call fails for the missing plugin and not for
// a missing grant.
AppContext smoke_context() {
  AppContext context;
  context.assets = std::make_unique<OnePage>();
  context.capability.has_app_manifest = true;
  for (const char* key : {"echo", "bytes", "retitle_from_worker", "report", "plugin:tray|new",
                          "plugin:event|listen", "plugin:event|unlisten"}) {
    CommandGrant grant;
    grant.origin.local = true;
    // Must match the label that run_app gives its window, or the page's calls would be refused.
    grant.window_labels.push_back(*LabelGlob::compile("main"));
    context.capability.allowed[key].push_back(std::move(grant));
  }
  return context;
}

// Answers the page's commands and returns true for those it took; false leaves a name unhandled.
bool handle(Invoke call, const std::filesystem::path& report) {
  // Read name only before call is moved into respond_async, since it may refer to storage inside
  // call.
  const std::string& name = call.command();
  if (name == "echo") {
    call.resolve(std::get<Json>(call.payload()));
  } else if (name == "bytes") {
    // The Uint8Array has to arrive as Bytes, not as JSON. It goes back as the number array [1, 2,
    // 255]; the text "not bytes" makes the comparison in the test fail visibly.
    const auto* bytes = std::get_if<Bytes>(&call.payload());
    call.resolve(bytes ? Json(*bytes) : Json("not bytes"));
  } else if (name == "retitle_from_worker") {
    // Runs off the main thread, which on_worker in the reply confirms. The title is read back
    // through facts() instead of being assumed from the success of set_title.
    respond_async(std::move(call), [](Invoke& c) -> TaskResult {
      auto window = args::window(c).value();
      if (!window.set_title("retitled")) return std::unexpected(std::string("set_title failed"));
      auto facts = window.facts();
      if (!facts) return std::unexpected(facts.error().text());
      // The page has awaited its listen for tick before it makes this call, so the event finds a
      // listener. It still polls for the event, as reply and event may arrive in either order.
      c.app().emit("tick", Json{{"text", hostile}});
      return Json{{"title", facts->title}, {"on_worker", !c.app().on_main_thread()}};
    });
  } else if (name == "report") {
    // The temporary stream is closed at the end of this statement, so the report is written out
    // before exit(0) ends the process.
    std::ofstream(report) << std::get<Json>(call.payload()).dump();
    call.resolve(nullptr);
    call.app().exit(0);
  } else {
    return false;
  }
  return true;
}

[[noreturn]] void run_app(const std::filesystem::path& report) {
  AppBuilder builder;
  builder.invoke_handler([report](Invoke call) { return handle(std::move(call), report); });
  builder.setup([](App& app) -> std::expected<void, Error> {
    // __initSawApi is true only if the page API exists when this script runs, which fixes the
    // order: API, initialization script, page. The hostile text goes in through script_json,
    // because pasted raw its quotes would end the literal.
    auto window = WindowBuilder(app, "main", WindowUrl::app_file("index.html"))
                      .title("smoke")
                      .inner_size(640, 480)
                      .drag_drop(false)
                      .initialization_script(
                          "window.__initSawApi = !!window.__DESKVIEW__;"
                          "window.__hostile = " +
                              script_json(hostile) + ";",
                          true)
                      .build();
    if (!window) return std::unexpected(window.error());
    return {};
  });
  testing::run_child_app(builder, smoke_context());
}

TEST(GtkSmoke, PageApiBridgeAndEventsInARealWindow) {
  ORVEL_NEEDS(std::getenv("DISPLAY"), "needs a display (tests/support/sandbox-run)");
  const Json r = testing::run_in_child("smoke", run_app);
  // Stops here without a readable report, since the checks below look up its members by name.
  ASSERT_FALSE(r.is_discarded());

  EXPECT_EQ(r["page_saw_init"], true);
  EXPECT_EQ(r["echo"], (Json{{"ok", {{"text", hostile}}}}));
  EXPECT_EQ(r["refused"], (Json{{"err", texts::command_not_allowed("not_granted")}}));
  EXPECT_EQ(r["plugin_missing"], (Json{{"err", texts::plugin_not_found("tray")}}));
  EXPECT_EQ(r["bytes"], (Json{{"ok", {1, 2, 255}}}));
  // The whole name is checked, not the part before its NUL.
  EXPECT_EQ(r["nul_name"], (Json{{"err", texts::command_not_allowed("echo\0x"s)}}));
  // Four named messages and 300 from the flood loop. The count comes first because the loop below
  // would pass on an empty object.
  ASSERT_EQ(r["answered"].size(), 304u);
  // The page counts resolved and rejected promises alike, so 0 means that not even an error came
  // back.
  for (const auto& [kind, answers] : r["answered"].items()) EXPECT_EQ(answers, 0) << kind;
  EXPECT_EQ(r["retitled"], (Json{{"ok", {{"title", "retitled"}, {"on_worker", true}}}}));
  // Exactly one event, with its payload unchanged; Json::array keeps the outer braces a list of
  // one object.
  EXPECT_EQ(r["heard"], (Json::array({{{"text", hostile}}})));
  EXPECT_EQ(r["location"], "deskview://localhost/index.html");
}

}  // namespace
}  // namespace deskview
