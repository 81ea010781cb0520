// The page API script under node, fed with replies and event scripts that the native side made
// from hostile text: the text must arrive as data and run nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../common/test_env.hpp"
#include "test_app.hpp"

namespace deskview {
namespace {

using testing::build_app;
using testing::open_window;

// The text tries to close a script element, end a string, start a comment and break a line, and it
// carries two alerts that would run if any of that worked. The test sends it through a resolved
// call, a rejected call and an event, writes the resulting envelopes and scripts to a JSON file,
// and lets node run them through the harness. What the harness prints is parsed and compared, so
// the text has to come back unchanged.
const std::string hostile =
    "</script><script>alert(1)</script>\"'));alert(1);//\u2028\\ \"));alert(2);//";

// Returns what node wrote to standard output, or an empty string if the pipe could not be opened.
// The exit status is not looked at, so a failed run shows up as output that does not parse.
std::string run_node(const std::filesystem::path& input) {
  const std::string command =
      "node " + std::string(ORVEL_SOURCE_DIR) + "/tests/js/page_api_harness.js " + input.string();
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  // Reads until a read gives no bytes, so the output may be longer than the buffer.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST(PageApiTest, RepliesAndEventsReachThePageAsData) {
  ORVEL_NEEDS(std::system("node --version > /dev/null 2>&1") == 0, "node is not installed");

  AppBuilder builder;
  // Must be set before the builder is moved into `build_app`. It resolves whatever command reaches
  // it.
  builder.invoke_handler([](Invoke call) {
    call.resolve(Json{{"text", hostile}, {"n", 1}});
    return true;
  });
  App app =
      build_app(std::move(builder), testing::context_allowing({"echo", "plugin:event|listen"}));
  const Window w = open_window(app, "main");
  const std::string key = headless::invoke_key(app);

  auto ok = headless::page_call(w, key, "echo");
  // The handler only ever resolves, so the rejected envelope is made directly and rejected by
  // hand.
  auto err = headless::make_invoke(app, {.window = w, .command = "echo"});
  err.invoke.reject(hostile);
  // The page has to be listening before the event is emitted, or there would be no delivery script
  // to record.
  ASSERT_TRUE(headless::page_call(w, key, "plugin:event|listen",
                                  Json{{"event", "progress"}, {"handler", 1}})
                  ->ok());
  app.emit("progress", Json{{"text", hostile}});
  // Taken after the emit, so that it holds the one script that delivers the event.
  const auto rec = headless::record(w).value();
  ASSERT_EQ(rec.evals.size(), 1u);

  const Json input{{"page_script", rec.page_scripts.at(0)},
                   {"key", key},
                   {"ok_envelope", ok->envelope()},
                   {"err_envelope", err.reply->envelope()},
                   {"delivery_script", rec.evals[0]}};
  // The process id keeps test processes that run at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("deskview-page-api-" + std::to_string(::getpid()) + ".json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before node opens it.
  std::ofstream(path) << input.dump();
  const std::string out = run_node(path);
  // Removed before the first check on the output, so a failing test leaves no file behind.
  std::filesystem::remove(path);

  // Parses without exceptions; broken output gives a discarded value, and the raw text is printed
  // instead.
  const Json r = Json::parse(out, nullptr, false);
  ASSERT_FALSE(r.is_discarded()) << out;
  ASSERT_FALSE(r.contains("crashed")) << r["crashed"];

  EXPECT_EQ(r["resolved"],
            (Json{{"settled", true}, {"ok", true}, {"value", {{"text", hostile}, {"n", 1}}}}));
  EXPECT_EQ(r["message"], (Json{{"key_ok", true}, {"cmd", "echo"}, {"args", {{"a", 1}}}}));
  EXPECT_EQ(r["rejected"], (Json{{"settled", true}, {"ok", false}, {"value", hostile}}));
  EXPECT_EQ(r["engine_dropped"], (Json{{"settled", false}}));
  EXPECT_EQ(r["bytes"], (Json{{"values", {2, 250}}, {"has_args", false}}));
  EXPECT_EQ(r["listen"], (Json{{"type", "function"},
                               {"args", {{"event", "progress"}, {"handler", 1}}},
                               {"cmd", "plugin:event|listen"}}));
  EXPECT_EQ(r["heard"],
            (Json::array({{{"event", "progress"}, {"id", 1}, {"payload", {{"text", hostile}}}}})));
  // The event id must be the one the heard event carried, 1.
  EXPECT_EQ(r["unlisten"], (Json{{"cmd", "plugin:event|unlisten"},
                                 {"args", {{"event", "progress"}, {"eventId", 1}}}}));
  EXPECT_EQ(r["heard_after_unlisten"], 1);
  EXPECT_EQ(r["relistened"], (Json::array({{{"cmd", "plugin:event|listen"},
                                            {"args", {{"event", "progress"}, {"handler", 1}}}}})));
  EXPECT_EQ(r["relistened_after_unlisten"], 0);
  EXPECT_EQ(r["after_tampering"]["value"], (Json{{"text", hostile}, {"n", 1}}));
  EXPECT_EQ(r["leaked"], 0);
  EXPECT_EQ(r["api_frozen"], "function");
  EXPECT_EQ(
      r["replaced_builtins"],
      (Json{{"reply", {{"settled", true}, {"ok", true}, {"value", {{"text", hostile}, {"n", 1}}}}},
            {"listen", {{"settled", true}, {"ok", false}, {"value", "refused"}}},
            {"heard_after_refusal", 0},
            {"used", Json::array()}}));
  // Any entry here would mean that part of the hostile text ran as code.
  EXPECT_EQ(r["alerts"], Json::array());
}

}  // namespace
}  // namespace deskview
