// A page call through the bridge: key, denied map, allowed map, then group or invoke handler.
#include <gtest/gtest.h>

#include "deskview/invoke.hpp"
#include "deskview/texts.hpp"
#include "test_app.hpp"

namespace deskview {
namespace {

using testing::build_app;
using testing::open_window;

// What the handler received. The three lists grow together, so one index means the same call in
// each.
struct Seen {
  std::vector<std::string> commands;
  std::vector<std::string> urls;
  std::vector<std::string> labels;
};

// The handler keeps a reference to seen, so seen must outlive the application built from this
// builder.
AppBuilder builder_recording(Seen& seen) {
  AppBuilder b;
  b.invoke_handler([&seen](Invoke call) {
    // Returning false means that the command is not handled, and the bridge then answers "command
    // not found". It returns before recording, so such a call leaves no trace in seen.
    if (call.command() == "unknown_here") return false;
    seen.commands.push_back(call.command());
    seen.urls.push_back(call.url());
    seen.labels.push_back(call.window() ? call.window()->label() : "");
    // The payload is either bytes or JSON. The two kinds are answered under different names, so a
    // test can tell which one arrived.
    if (const auto* bytes = std::get_if<Bytes>(&call.payload()))
      call.resolve(Json{{"bytes", *bytes}});
    else
      call.resolve(Json{{"echo", std::get<Json>(call.payload())}});
    return true;
  });
  return b;
}

class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() {
    // The grants are settled before the application is built. "plugin:tray|new" and
    // "plugin:event|nonexistent" are granted on purpose, so that their calls pass the check and
    // fail later.
    AppContext context =
        testing::context_allowing({"own_command", "unknown_here", "plugin:tray|new",
                                   "plugin:event|nonexistent", "denied_command"});
    // This command is in both maps. Its calls must be refused, which shows that a matching denial
    // outweighs the grant.
    context.capability.denied["denied_command"] = {
        testing::make_grant(false, "https://app.example.test", {"main"})};
    app.emplace(build_app(builder_recording(seen), std::move(context)));
    key = headless::invoke_key(*app);
  }

  // Sends a call with the right key, so a refusal comes from a later step. Tests of the key itself
  // use page_call or page_post directly.
  std::shared_ptr<headless::ReplyProbe> call(const Window& w, std::string command,
                                             Payload payload = Json::object()) {
    return headless::page_call(w, key, std::move(command), std::move(payload));
  }

  // Declared before app so that it is destroyed after it; the handler inside the application
  // refers to it.
  Seen seen;
  // Optional because the application can only be built once the constructor body has prepared the
  // context.
  std::optional<App> app;
  std::string key;
};

// Each row stops at a different point. "unknown_here" reaches the handler and is turned down
// there. "plugin:tray|new" is granted but has no plugin, and the error names only "tray".
// "plugin:event|nonexistent" finds the plugin but not the command. "plugin:window|set_size" is
// refused before any lookup, as it has no grant.
TEST_F(BridgeTest, CallsAreCheckedInOrderAndAnsweredOnce) {
  const Window main = open_window(*app, "main");
  struct Case {
    const char* command;
    bool ok;
    std::optional<std::string> reply;  // the rejection text, or nothing for a resolved call
  } cases[] = {
      {"own_command", true, std::nullopt},
      {"denied_command", false, texts::command_not_allowed("denied_command")},
      {"not_granted", false, texts::command_not_allowed("not_granted")},
      {"unknown_here", false, texts::command_not_found("unknown_here")},
      {"plugin:tray|new", false, texts::plugin_not_found("tray")},
      {"plugin:event|nonexistent", false, texts::command_not_found("plugin:event|nonexistent")},
      {"plugin:window|set_size", false, texts::command_not_allowed("plugin:window|set_size")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto reply = call(main, c.command);
    // The reply is read right after the call, so the answer has to be there by the time page_call
    // returns.
    ASSERT_TRUE(reply->answered());
    EXPECT_EQ(reply->answers(), 1);
    EXPECT_EQ(reply->ok(), c.ok);
    if (c.reply) {
      EXPECT_EQ(reply->value(), *c.reply);
    }
  }
  // Shows that the refused calls did not reach the recording part of the handler.
  EXPECT_EQ(seen.commands, std::vector<std::string>{"own_command"});
}

TEST_F(BridgeTest, WrongOrMissingKeyGetsNoAnswerAndRunsNothing) {
  const Window main = open_window(*app, "main");
  std::string near_miss = key;
  // Changes the last character to one that surely differs, keeping the length, so a check of
  // length or prefix alone would not catch it.
  near_miss.back() = near_miss.back() == 'a' ? 'b' : 'a';
  // The other keys are empty, one character too long and one too short.
  for (const std::string& k : {std::string(), near_miss, key + "0", key.substr(1)}) {
    auto reply = headless::page_call(main, k, "own_command");
    // Silence is required here, not a rejection: a call with a bad key gets no reply at all.
    EXPECT_FALSE(reply->answered()) << k;
  }
  EXPECT_TRUE(seen.commands.empty());
}

TEST_F(BridgeTest, CallerIdentityComesFromTheWebViewNotFromThePage) {
  const Window main = open_window(*app, "main");
  const Window other = open_window(*app, "other");
  const Window tool = open_window(*app, "tool-1", "https://foreign.example/x");

  // Data that claims another identity changes nothing.
  auto from_other =
      call(other, "own_command", Json{{"window", "main"}, {"url", testing::app_page}});
  EXPECT_EQ(from_other->value(), texts::command_not_allowed("own_command"));
  // Here the page is at fault: the same window is accepted once it has moved to the app's host.
  EXPECT_EQ(call(tool, "own_command")->value(), texts::command_not_allowed("own_command"));

  // The page committed in the web view is what counts, not the first address.
  headless::page_navigated(tool, "https://app.example.test/other?q=1");
  EXPECT_TRUE(call(tool, "own_command")->ok());
  // The host is unchanged and only the scheme drops to http, which is enough to lose the grant.
  headless::page_navigated(main, "http://app.example.test/");
  EXPECT_FALSE(call(main, "own_command")->ok());

  // One of the four calls got through, so each list holds a single entry, with the address as it
  // was after the navigation.
  EXPECT_EQ(seen.labels, std::vector<std::string>{"tool-1"});
  EXPECT_EQ(seen.urls, std::vector<std::string>{"https://app.example.test/other?q=1"});
}

TEST_F(BridgeTest, EachCallIsJudgedByTheAddressCommittedAtThatCall) {
  const Window main = open_window(*app, "main");
  const Window tool = open_window(*app, "tool-1", "https://foreign.example/");
  // The steps build on one another: a row without an address uses what an earlier row left in that
  // window. The last row passes because the tool window moved to the app's host two rows before,
  // and main's move to http in between does not affect it.
  const struct {
    const Window* window;
    const char* address;  // committed before the call; nothing for the one already there
    bool ok;
  } steps[] = {
      {&main, nullptr, true},
      {&tool, nullptr, false},
      {&main, nullptr, true},
      {&main, "https://foreign.example/", false},
      {&main, testing::app_page, true},
      {&main, "not an address", false},
      {&main, "deskview://localhost/index.html", true},
      {&main, "file://localhost/index.html", false},
      {&main, "https://app.example.test:8443/other#x", true},
      {&tool, "https://app.example.test/", true},
      {&main, "http://app.example.test/", false},
      {&tool, nullptr, true},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    // Navigation must come before the call, since the address committed at that moment is the one
    // judged.
    if (s.address) headless::page_navigated(*s.window, s.address);
    EXPECT_EQ(call(*s.window, "own_command")->ok(), s.ok);
  }
}

TEST_F(BridgeTest, LocalFrontEndIsTheAssetScheme) {
  auto w = WindowBuilder(*app, "main", WindowUrl::app_file("index.html")).build();
  ASSERT_TRUE(w);
  // An app file is served under the deskview scheme with host "localhost"; that address is what
  // makes the caller local.
  EXPECT_EQ(w->url().value(), "deskview://localhost/index.html");
  EXPECT_TRUE(call(*w, "own_command")->ok());
  // Another scheme with the same host is not the front end.
  headless::page_navigated(*w, "file://localhost/index.html");
  EXPECT_FALSE(call(*w, "own_command")->ok());
}

TEST_F(BridgeTest, PayloadReachesTheHandlerAsJsonOrBytes) {
  const Window main = open_window(*app, "main");
  auto json = call(main, "own_command", Json{{"a", {1, "two"}}});
  EXPECT_EQ(json->value(), (Json{{"echo", {{"a", {1, "two"}}}}}));
  auto empty = call(main, "own_command", Json::object());
  EXPECT_EQ(empty->value(), (Json{{"echo", Json::object()}}));
  // The values 0 and 255 show that a zero byte does not end the data and that bytes are not read
  // as signed.
  auto bytes = call(main, "own_command", Bytes{0, 255, 7});
  EXPECT_EQ(bytes->value(), (Json{{"bytes", {0, 255, 7}}}));
}

// The window's label and page would both be refused for an ordinary command, and the command is
// not among the granted ones. Getting "no channel data" instead of "not allowed" proves that the
// call went past the check.
TEST_F(BridgeTest, ChannelDataCommandIsExemptFromTheCheck) {
  const Window game = open_window(*app, "game", "https://foreign.example/");
  auto reply = call(game, "plugin:__deskview|fetch_channel_data", Json{{"id", 1}});
  ASSERT_TRUE(reply->answered());
  EXPECT_EQ(reply->value(), texts::no_channel_data);
}

// Call texts made by hand: the key first, then the capability, and only then the arguments.
TEST_F(BridgeTest, CallTextsAreCheckedKeyFirstThenCapabilityThenArguments) {
  const Window main = open_window(*app, "main");
  // Builds the raw form of a call: key length, colon, key, command length, colon, command, then
  // the arguments. For own_command the second half starts "11:own_command". Working the lengths
  // out here keeps them right when a row uses another command.
  const auto text = [&](std::string_view command, std::string_view rest) {
    return std::to_string(key.size()) + ":" + key + std::to_string(command.size()) + ":" +
           std::string(command) + std::string(rest);
  };
  // A raw string, so the escapes reach the parser unchanged. The first two are surrogates without
  // a partner and each becomes U+FFFD, bytes ef bf bd; the last two form a pair and give one
  // four-byte character.
  const std::string lone = R"(j["x\ud800y", "\udc00", "\ud83d\ude00"])";
  // The first letter of the arguments selects their form: j for JSON, b for base64. "AAL/" decodes
  // to 0, 2, 255. An unknown letter is answered as bad JSON. The same broken text "j{" gives a
  // JSON error for a granted command but "not allowed" for one without a grant, which fixes the
  // order of the two checks.
  const struct {
    std::string text;
    bool answered;
    Json value;  // of the answer
  } cases[] = {
      {text("own_command", lone),
       true,
       {{"echo", {"x\xef\xbf\xbdy", "\xef\xbf\xbd", "\xf0\x9f\x98\x80"}}}},
      {text("own_command", R"(j["\\ud800"])"), true, {{"echo", {"\\ud800"}}}},
      {text("own_command", "j{\"a\":"), true, texts::not_json},
      {text("own_command", "bAAL/"), true, {{"bytes", {0, 2, 255}}}},
      {text("own_command", "b*"), true, texts::not_json},
      {text("own_command", "x{}"), true, texts::not_json},
      {text("not_granted", lone), true, texts::command_not_allowed("not_granted")},
      {text("not_granted", "j{\"a\":"), true, texts::command_not_allowed("not_granted")},
      // A short length, a wrong key, no key: no answer at all.
      {text("own_command", "").substr(1), false, nullptr},
      {"5:wrong11:own_commandj{}", false, nullptr},
      {"own_command", false, nullptr},
      {"", false, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    auto reply = headless::page_post(main, c.text);
    EXPECT_EQ(reply->answered(), c.answered);
    // Without an answer there is no value to compare.
    if (c.answered) {
      EXPECT_EQ(reply->value(), c.value);
    }
  }
}

// Arguments are read as the JSON parser reads them, whichever way they are read: the same
// value, and the same texts refused. Long strings put a byte at the end of an 8-byte word.
TEST_F(BridgeTest, ArgumentsReadAsTheJsonParserReadsThem) {
  using namespace std::string_literals;
  const Window main = open_window(*app, "main");
  // 21 characters are two 8-byte words and five bytes, so what follows falls inside a word counted
  // from the start of the string.
  const std::string long_text(21, 'x');
  // The rows carry no expected result, because the parser supplies it below; a new text can simply
  // be added. The row with \x00 needs the s suffix, or the string would end at the zero byte.
  const std::string cases[] = {
      R"({"data":"QUJD"})",
      " \t\r\n{ \"a\" : \"x\" ,\n\"b\":\"y\" }\n",
      R"({"a":"x","a":"y"})",
      R"({"":""})",
      "{ }",
      R"({"a":"x",})",
      R"({"a":"x"} x)",
      R"({"a":"x")",
      R"({"a" "x"})",
      R"({"a":"x""b":"y"})",
      R"({a:"x"})",
      R"({"a":'x'})",
      R"({"a":"x"}{})",
      R"({"a":"x\"y"})",
      R"({"a":"x\ny"})",
      R"({"a":1,"b":"y"})",
      R"({"a":["x"]})",
      "{\"a\":\"\x7f\"}",
      "{\"a\":\"caf\xc3\xa9\"}",
      "{\"a\":\"x\x01y\"}",
      "{\"a\":\"\xff\"}",
      "\xef\xbb\xbf{\"a\":\"x\"}",
      "{\"a\":\"" + long_text + "\"}",
      "{\"a\":\"" + long_text + "\x1f" + long_text + "\"}",
      "{\"a\":\"" + long_text + "\x00\"}"s,
      "{\"a\":\"" + long_text + "\\\\" + long_text + "\"}",
      "{\"a\":\"" + long_text + "\x80\"}",
      "{\"a\":\"" + long_text + "\xc3\xa9" + long_text + "\"}",
      "{\"" + long_text + "\x1f\":\"x\"}",
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args);
    // The 11 is the length of "own_command" and must change with the name.
    const std::string call_text = std::to_string(key.size()) + ":" + key + "11:own_commandj" + args;
    auto reply = headless::page_post(main, call_text);
    ASSERT_TRUE(reply->answered());
    // The last argument turns exceptions off, so refused text comes back as a discarded value that
    // can be tested.
    const Json parsed = Json::parse(args, nullptr, false);
    if (parsed.is_discarded()) {
      EXPECT_EQ(reply->value(), texts::not_json);
    } else {
      // The handler echoes what it was given, so equality means that the bridge read the same
      // value as the parser.
      EXPECT_EQ(reply->value(), (Json{{"echo", parsed}}));
    }
  }
}

}  // namespace
}  // namespace deskview
