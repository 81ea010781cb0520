// Which fields of an engine message make a call's payload, posted straight to the channel with the
// run's key: "args" or "bytes", whichever is a text, the bytes when both are.
#include <gtest/gtest.h>

#include <fstream>

#include "child_app.hpp"
#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/page_api.hpp"
#include "deskview/window_builder.hpp"

namespace deskview {
namespace {

using namespace std::string_literals;

// "AQL/" is the base64 text of the bytes 1, 2, 255.
const char* const page = R"(<!doctype html><html><body><script>
(async () => {
  const channel = window.webkit.messageHandlers.deskview;
  const send = (fields) => channel.postMessage(Object.assign({ key: window.__key, cmd: 'payload' }, fields))
      .then((text) => JSON.parse(text));
  const r = {};
  r.both = await send({ args: '{"a":1}', bytes: 'AQL/' });
  r.bytes_not_text = await send({ args: '{"a":1}', bytes: 5 });
  r.bytes_only = await send({ bytes: 'AQL/' });
  r.args_only = await send({ args: '{"a":1}' });
  r.empty_args = await send({ args: '{}' });
  r.neither = await send({});
  r.args_not_text = await send({ args: 7 });
  r.args_not_json = await send({ args: '{"a":' });
  r.pair_args = await send({ args: '["\ud83d\ude00\u00e9"]' });
  r.nul_cmd = await send({ cmd: 'payload\u0000x' });
  r.control_cmd = await send({ cmd: 'pay\n\u0001"load' });
  r.lone_cmd = await send({ cmd: 'payload\udc00x' });
  r.lone_args = await send({ args: '["x\ud800y"]' });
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
      std::ofstream(report) << std::get<Json>(call.payload()).dump();
      call.resolve(nullptr);
      call.app().exit(0);
    } else if (const auto* bytes = std::get_if<Bytes>(&call.payload())) {
      call.resolve(Json{{"bytes", *bytes}});
    } else {
      call.resolve(Json{{"json", std::get<Json>(call.payload())}});
    }
    return true;
  });
  builder.setup([](App& app) -> std::expected<void, Error> {
    auto window = WindowBuilder(app, "main", WindowUrl::app_file("index.html")).build();
    if (!window) return std::unexpected(window.error());
    return {};
  });
  testing::run_child_app(builder, fields_context());
}

TEST(GtkMessageFields, ArgsOrBytesMakeThePayload) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (tests/support/sandbox-run)";
  const Json r = testing::run_in_child("message-fields", run_app);
  ASSERT_FALSE(r.is_discarded());

  const Json bytes = {{"ok", {{"bytes", {1, 2, 255}}}}};
  const Json args = {{"ok", {{"json", {{"a", 1}}}}}};
  const Json empty = {{"ok", {{"json", Json::object()}}}};
  EXPECT_EQ(r["both"], bytes);
  EXPECT_EQ(r["bytes_not_text"], args);
  EXPECT_EQ(r["bytes_only"], bytes);
  EXPECT_EQ(r["args_only"], args);
  EXPECT_EQ(r["empty_args"], empty);
  EXPECT_EQ(r["neither"], empty);
  EXPECT_EQ(r["args_not_text"], empty);
  EXPECT_EQ(r["args_not_json"], (Json{{"err", "invalid arguments: not JSON"}}));
  EXPECT_EQ(r["pair_args"], (Json{{"ok", {{"json", {"\xf0\x9f\x98\x80\xc3\xa9"}}}}}));
  // Texts arrive whole: NULs, control characters and quotes included.
  EXPECT_EQ(r["nul_cmd"], (Json{{"err", "Command payload\0x not allowed by ACL"s}}));
  EXPECT_EQ(r["control_cmd"], (Json{{"err", "Command pay\n\x01\"load not allowed by ACL"}}));
  // A lone surrogate reads as U+FFFD: the name is not cut short into another one.
  EXPECT_EQ(r["lone_cmd"], (Json{{"err", "Command payload\xef\xbf\xbdx not allowed by ACL"}}));
  EXPECT_EQ(r["lone_args"], (Json{{"ok", {{"json", {"x\xef\xbf\xbdy"}}}}}));
}

}  // namespace
}  // namespace deskview
