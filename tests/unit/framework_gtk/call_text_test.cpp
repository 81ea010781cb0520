// What the native side reads from a call text: the payload by its kind, whole texts, lone
// surrogates as U+FFFD, and the capability before the arguments.
#include <gtest/gtest.h>

#include <fstream>

#include "child_app.hpp"
#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/page_api.hpp"
#include "deskview/texts.hpp"
#include "deskview/window_builder.hpp"

namespace deskview {
namespace {

using namespace std::string_literals;

// "AQL/" is the base64 text of the bytes 1, 2, 255. Calls are posted straight to the channel
// with the run's key, as the page API would make them, or made by the page API itself.
const char* const page = R"(<!doctype html><html><body><script>
(async () => {
  const channel = window.webkit.messageHandlers.deskview;
  const key = window.__key;
  const send = (cmd, kind, args) =>
      channel.postMessage(key.length + ':' + key + cmd.length + ':' + cmd + kind + args)
          .then((text) => JSON.parse(text));
  const invoke = (cmd, args) => window.__DESKVIEW__.core.invoke(cmd, args)
      .then((value) => ({ ok: value }), (err) => ({ err: err }));
  const r = {};
  r.bytes_only = await send('payload', 'b', 'AQL/');
  r.args_only = await send('payload', 'j', '{"a":1}');
  r.empty_args = await send('payload', 'j', '{}');
  r.args_not_json = await send('payload', 'j', '{"a":');
  r.pair_args = await send('payload', 'j', '["\ud83d\ude00\u00e9"]');
  r.nul_cmd = await invoke('payload\u0000x');
  r.control_cmd = await invoke('pay\n\u0001"load');
  r.lone_cmd = await invoke('payload\udc00x');
  r.lone_args = await invoke('payload', ['x\ud800y']);
  // The capability comes first: a refused call is refused whatever its arguments hold.
  r.refused_lone_args = await invoke('refused', ['x\ud800y']);
  r.refused_not_json = await send('refused', 'j', '{"a":');
  await window.__DESKVIEW__.core.invoke('report', r);
})();
</script></body></html>)";

AppContext fields_context() {
  AppContext context;
  context.assets = std::make_unique<testing::SinglePage>(page);
  // The page API plus a script that hands the page the key, so that it can build messages itself.
  context.config.global_api = true;
  context.global_api_scripts = std::vector<std::string_view>{
      page_api_script(), "window.__key = \"__DESKVIEW_INVOKE_KEY__\";"};
  testing::allow_local(context, {"payload", "report"});
  return context;
}

[[noreturn]] void run_app(const std::filesystem::path& report) {
  AppBuilder builder;
  builder.invoke_handler([report](Invoke call) {
    if (call.command() == "report") {
      testing::answer_report(call, report);
    } else if (const auto* bytes = std::get_if<Bytes>(&call.payload())) {
      call.resolve(Json{{"bytes", *bytes}});
    } else {
      call.resolve(Json{{"json", std::get<Json>(call.payload())}});
    }
    return true;
  });
  testing::open_main_page(builder);
  testing::run_child_app(builder, fields_context());
}

TEST(GtkCallText, ArgsOrBytesMakeThePayload) {
  ORVEL_NEEDS(std::getenv("DISPLAY"), "needs a display (tests/support/sandbox-run)");
  const Json r = testing::run_in_child("call-text", run_app);
  ASSERT_FALSE(r.is_discarded());

  const Json bytes = {{"ok", {{"bytes", {1, 2, 255}}}}};
  const Json args = {{"ok", {{"json", {{"a", 1}}}}}};
  const Json empty = {{"ok", {{"json", Json::object()}}}};
  EXPECT_EQ(r["bytes_only"], bytes);
  EXPECT_EQ(r["args_only"], args);
  EXPECT_EQ(r["empty_args"], empty);
  EXPECT_EQ(r["args_not_json"], (Json{{"err", texts::not_json}}));
  EXPECT_EQ(r["pair_args"], (Json{{"ok", {{"json", {"\xf0\x9f\x98\x80\xc3\xa9"}}}}}));
  // Texts arrive whole: NULs, control characters and quotes included.
  EXPECT_EQ(r["nul_cmd"], (Json{{"err", texts::command_not_allowed("payload\0x"s)}}));
  EXPECT_EQ(r["control_cmd"], (Json{{"err", texts::command_not_allowed("pay\n\x01\"load")}}));
  // A lone surrogate reads as U+FFFD: the name is not cut short into another one.
  EXPECT_EQ(r["lone_cmd"], (Json{{"err", texts::command_not_allowed("payload\xef\xbf\xbdx")}}));
  EXPECT_EQ(r["lone_args"], (Json{{"ok", {{"json", {"x\xef\xbf\xbdy"}}}}}));
  EXPECT_EQ(r["refused_lone_args"], (Json{{"err", texts::command_not_allowed("refused")}}));
  EXPECT_EQ(r["refused_not_json"], (Json{{"err", texts::command_not_allowed("refused")}}));
}

}  // namespace
}  // namespace deskview
