// The argument decoders over a table of JSON values.
#include <gtest/gtest.h>

#include <limits>

#include "deskview/args.hpp"
#include "test_app.hpp"

namespace deskview {
namespace {

using testing::build_app;

class ArgsTest : public ::testing::Test {
 protected:
  // The fixture is created anew for each test, so state managed in one test is not seen in
  // another. The context grants no command, which does not matter here because the tests hand the
  // call straight to the decoders.
  App app = build_app(AppBuilder(), testing::context_allowing({}));

  // Builds a call without going through a page. The fixed command name matters: the table test
  // looks for it in the error texts. Without with_window the call has no window, which is the case
  // args::window has to report.
  Invoke call(Payload payload, bool with_window = false) {
    headless::Call c;
    c.command = "some_command";
    c.payload = std::move(payload);
    if (with_window) c.window = testing::open_window(app, "main");
    return headless::make_invoke(app, std::move(c)).invoke;
  }
};

enum class Kind { Text, TextView, OptionalText, OptionalNumber, OptionalF32, OptionalU64 };

struct Case {
  Kind kind;
  const char* json;     // the value of key "k"; nullptr leaves the key out
  // Errors are matched as a part of the text, decoded values as the whole text.
  const char* outcome;  // the decoded value as JSON ("absent" for nothing), or an error part
  bool error = false;
};

// Decodes key "k" of {"k": value} and gives the value as JSON text, "absent", or the error.
std::pair<bool, std::string> decode(Kind kind, const Invoke& call) {
  // One lambda serves the different result types. It gives {true, error text} or {false, value as
  // JSON}.
  auto show = [](const auto& r) -> std::pair<bool, std::string> {
    if (!r) return {true, r.error()};
    // Tells optional results from plain ones at compile time; a plain string has no has_value(),
    // so it takes the other branch.
    if constexpr (requires { r->has_value(); }) {
      if (!r->has_value()) return {false, "absent"};
      // A decoded string keeps its JSON quotes, so the text "absent" could not be mistaken for the
      // bare marker.
      return {false, Json(**r).dump()};
    } else {
      return {false, Json(*r).dump()};
    }
  };
  switch (kind) {
    case Kind::Text:
      return show(args::text(call, "k"));
    case Kind::TextView:
      return show(args::text_view(call, "k"));
    case Kind::OptionalText:
      return show(args::optional_text(call, "k"));
    case Kind::OptionalNumber:
      return show(args::optional_number(call, "k"));
    case Kind::OptionalF32:
      return show(args::optional_f32(call, "k"));
    case Kind::OptionalU64:
      return show(args::optional_u64(call, "k"));
  }
  // Reached only for a value outside the enum, since each case returns.
  return {};
}

TEST_F(ArgsTest, DecodesEachKindOverJsonValues) {
  // A null counts as a left-out key: required text reports it missing, optional kinds give
  // nothing. The output also shows the type: -3 becomes "-3.0" as a floating number, while U64
  // gives "3". 18446744073709551616 does not fit 64 bits, so the parser holds it as floating point
  // and it is refused like a fraction.
  const Case cases[] = {
      {Kind::Text, "\"hi\"", "\"hi\""},
      {Kind::Text, "\"\"", "\"\""},
      {Kind::Text, nullptr, "the required key is missing", true},
      {Kind::Text, "null", "the required key is missing", true},
      {Kind::Text, "5", "expected a string, got number", true},
      {Kind::Text, "[\"a\"]", "expected a string, got array", true},
      {Kind::TextView, "\"hi\"", "\"hi\""},
      {Kind::TextView, nullptr, "the required key is missing", true},
      {Kind::TextView, "null", "the required key is missing", true},
      {Kind::TextView, "5", "expected a string, got number", true},
      {Kind::OptionalText, "\"x\"", "\"x\""},
      {Kind::OptionalText, nullptr, "absent"},
      {Kind::OptionalText, "null", "absent"},
      {Kind::OptionalText, "true", "expected a string, got boolean", true},
      {Kind::OptionalNumber, "1000.5", "1000.5"},
      {Kind::OptionalNumber, "-3", "-3.0"},
      {Kind::OptionalNumber, "null", "absent"},
      {Kind::OptionalNumber, "\"10\"", "expected a number, got string", true},
      {Kind::OptionalF32, "1.5", "1.5"},
      {Kind::OptionalF32, "2", "2.0"},
      {Kind::OptionalF32, nullptr, "absent"},
      {Kind::OptionalF32, "\"fast\"", "expected a number, got string", true},
      {Kind::OptionalU64, "3", "3"},
      {Kind::OptionalU64, "0", "0"},
      {Kind::OptionalU64, "18446744073709551615", "18446744073709551615"},
      {Kind::OptionalU64, "null", "absent"},
      {Kind::OptionalU64, "3.0", "got a number with a fraction or exponent", true},
      {Kind::OptionalU64, "3.5", "got a number with a fraction or exponent", true},
      {Kind::OptionalU64, "18446744073709551616", "got a number with a fraction or exponent", true},
      {Kind::OptionalU64, "-1", "got a negative number", true},
      {Kind::OptionalU64, "\"3\"", "got string", true},
  };
  for (const auto& c : cases) {
    Json args = Json::object();
    // Leaves the object empty for nullptr, which is a different input from a key holding null.
    if (c.json) args["k"] = Json::parse(c.json);
    const auto [is_error, text] = decode(c.kind, call(args));
    SCOPED_TRACE(std::string(c.json ? c.json : "(absent)") + " as kind " +
                 std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(is_error, c.error) << text;
    if (c.error) {
      EXPECT_NE(text.find(c.outcome), std::string::npos) << text;
      // Every argument error names the command and the key.
      EXPECT_NE(text.find("`some_command`"), std::string::npos) << text;
      EXPECT_NE(text.find("`k`"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, c.outcome);
    }
  }
}

TEST_F(ArgsTest, U64TakesAnIntegerBuiltAsSigned) {
  // Parsed text holds 5 as unsigned; a value built in code holds it as a signed integer.
  EXPECT_EQ(args::u64(call(Json{{"k", 5}}), "k").value(), 5u);
  // The sign decides, not the stored type: 5 was accepted from the same signed form.
  EXPECT_FALSE(args::u64(call(Json{{"k", -5}}), "k"));
}

TEST_F(ArgsTest, F32KeepsSinglePrecision) {
  auto rate = args::optional_f32(call(Json{{"k", 0.1}}), "k");
  // The second test asks whether a number is present, not whether it is nonzero.
  ASSERT_TRUE(rate && *rate);
  // The comparison needs the f suffix: 0.1 as a double differs from 0.1f.
  EXPECT_EQ(**rate, 0.1f);
}

TEST_F(ArgsTest, PayloadThatIsNoObjectLeavesEveryKeyAbsent) {
  for (const char* payload : {"[1,2]", "\"k\"", "7", "null"}) {
    const Invoke c = call(Json::parse(payload));
    // A payload of the wrong shape gives no type error; it acts like an object without the key,
    // even when the payload is the string "k" itself.
    EXPECT_FALSE(args::optional_text(c, "k").value().has_value()) << payload;
    EXPECT_NE(args::text(c, "k").error().find("missing"), std::string::npos) << payload;
  }
}

TEST_F(ArgsTest, RawBytesPayloadIsAnErrorForEveryKeyedArgument) {
  // Unlike JSON that is no object, raw bytes fail the optional decoders too, rather than giving an
  // absent value.
  const Invoke c = call(Bytes{1, 2, 3});
  for (auto error :
       {args::text(c, "data").error(), args::text_view(c, "data").error(),
        args::optional_text(c, "data").error(), args::optional_number(c, "data").error(),
        args::optional_u64(c, "data").error()}) {
    EXPECT_NE(error.find("raw bytes"), std::string::npos) << error;
    EXPECT_NE(error.find("`data`"), std::string::npos) << error;
  }
}

TEST_F(ArgsTest, CallingWindowOrItsAbsence) {
  const Invoke with = call(Json::object(), true);
  ASSERT_TRUE(args::window(with));
  EXPECT_EQ(args::window(with)->label(), "main");

  // The call is otherwise the same as the one above, so only the missing window can cause the
  // error.
  const auto without = args::window(call(Json::object()));
  ASSERT_FALSE(without);
  EXPECT_NE(without.error().find("not in a window"), std::string::npos);
}

struct Slot {
  int value = 0;
};

// State is found by its type; the name passed to args::state serves the error text, as
// app.state<Slot>() manages without one.
TEST_F(ArgsTest, ManagedStateKeepsTheFirstRegistration) {
  const Invoke c = call(Json::object());
  const auto missing = args::state<Slot>(c, "slot");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("`slot`"), std::string::npos);
  EXPECT_NE(missing.error().find("not managed"), std::string::npos);

  // The call was made before this registration and still finds the slot below, so the lookup
  // happens when state is asked for.
  EXPECT_TRUE(app.manage(Slot{1}));
  // A second value of the same type is refused, and the first stays in place with value 1.
  EXPECT_FALSE(app.manage(Slot{2}));
  auto slot = args::state<Slot>(c, "slot");
  ASSERT_TRUE(slot);
  EXPECT_EQ((*slot)->value, 1);
  EXPECT_EQ(app.state<Slot>(), *slot);  // the same object, for the application's life
}

}  // namespace
}  // namespace deskview
