#include <gtest/gtest.h>

#include <orvel/signin/shared_record.hpp>
#include <orvel/signin/time.hpp>

namespace orvel::signin {
namespace {

const std::string TOKEN = "rt-0123456789abcdef";  // 19 valid characters

TEST(SharedRecord, TokenCharacters) {
  EXPECT_TRUE(token_chars_valid(""));
  EXPECT_TRUE(token_chars_valid("azAZ09+-./=_~"));
  for (std::string_view bad : {" ", "%", ",", "a b", "\"", "\\", "\n", "\x7f", "\xc3\xa9", "*"}) {
    EXPECT_FALSE(token_chars_valid(bad)) << bad;
  }
}

struct LimitCase {
  std::string user_id;
  std::string refresh_token;
  bool accepted;
};

TEST(SharedRecord, NewRecordChecksTheTexts) {
  const LimitCase cases[] = {
      {"u", TOKEN, true},
      {std::string(64, 'a'), TOKEN, true},
      {std::string(65, 'a'), TOKEN, false},
      {"", TOKEN, false},
      {"user.name", TOKEN, false},
      {"user name", TOKEN, false},
      {"AZaz09_-", TOKEN, true},
      {"us\xc3\xa9r", TOKEN, false},
      {"u", std::string(15, 't'), false},
      {"u", std::string(16, 't'), true},
      {"u", std::string(4096, 't'), true},
      {"u", std::string(4097, 't'), false},
      {"u", TOKEN + " ", false},
      {"u", TOKEN + "%", false},
      {"u", TOKEN + ",", false},
      {"u", TOKEN + "~=/", true},
      {"u", TOKEN + "\xc3\xa9", false},
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(new_shared_record(c.user_id, c.refresh_token).has_value(), c.accepted)
        << c.user_id.size() << " " << c.refresh_token.size() << " " << c.user_id;
  }
}

TEST(SharedRecord, NewRecordIsVersionOneStampedNow) {
  const std::int64_t before = now_ms();
  auto record = new_shared_record("user-1", TOKEN);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->v, 1);
  EXPECT_EQ(record->user_id, "user-1");
  EXPECT_EQ(record->refresh_token, TOKEN);
  EXPECT_GE(record->updated_at, before);
  EXPECT_LE(record->updated_at, now_ms());
}

TEST(SharedRecord, JsonIsCompactInKeyOrder) {
  EXPECT_EQ(
      shared_record_json({1, "user-1", TOKEN, 1700000000123}),
      R"({"v":1,"user_id":"user-1","refresh_token":"rt-0123456789abcdef","updated_at":1700000000123})");
  EXPECT_EQ(shared_record_json({7, "u", "t", -42}),
            R"({"v":7,"user_id":"u","refresh_token":"t","updated_at":-42})");
  EXPECT_EQ(shared_record_json({255, "", "", 0}),
            R"({"v":255,"user_id":"","refresh_token":"","updated_at":0})");
}

TEST(SharedRecord, JsonEscapes) {
  const std::string text =
      std::string("\"\\\b\t\n\f\r\x01\x1f", 9) + std::string(1, '\0') + "/\x7f\xc3\xa9~";
  EXPECT_EQ(shared_record_json({1, text, "", 0}),
            "{\"v\":1,\"user_id\":\"\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\\u0000/\x7f\xc3\xa9~\","
            "\"refresh_token\":\"\",\"updated_at\":0}");
  // The reader decodes what the writer escaped.
  EXPECT_EQ(shared_record_from_json(shared_record_json({1, "u", TOKEN, 5})),
            (SharedRecord{1, "u", TOKEN, 5}));
}

struct ReadCase {
  const char* name;
  std::string text;
  std::optional<SharedRecord> expected;
};

std::string object(std::string_view members) {
  return "{" + std::string(members) + "}";
}

const std::string U = R"("user_id":"u1")";
const std::string T = R"("refresh_token":"rt-0123456789abcdef")";

SharedRecord rec(std::int64_t updated_at) {
  return {1, "u1", TOKEN, updated_at};
}

class SharedRecordReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(SharedRecordReadTest, Reads) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(shared_record_from_json(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SharedRecordReadTest,
    testing::Values(
        ReadCase{"written_form", object(R"("v":1,)" + U + "," + T + R"(,"updated_at":12)"),
                 rec(12)},
        ReadCase{"other_order", object(T + R"(,"updated_at":12,)" + U + R"(,"v":1)"), rec(12)},
        ReadCase{"white_space", " \t\n\r{ \"v\" :\n1 , " + U + " ,\t" + T + " } \r\n", rec(0)},
        ReadCase{"unknown_keys_any_value",
                 object(R"("x":{"a":[1,{"b":null}],"c":"}"},"v":1,"y":[[],{}],)" + U +
                        R"(,"z":null,"x":-1.5e+3,)" + T + R"(,"w":true)"),
                 rec(0)},
        ReadCase{"deep_unknown_value",
                 object(R"("x":)" + std::string(5000, '[') + std::string(5000, ']') + R"(,"v":1,)" +
                        U + "," + T),
                 rec(0)},
        ReadCase{"escaped_key_and_letter", object(R"("\u0076":1,"user_id":"\u0075\u0031",)" + T),
                 rec(0)},
        ReadCase{"updated_at_absent", object(R"("v":1,)" + U + "," + T), rec(0)},
        ReadCase{"updated_at_negative", object(R"("v":1,)" + U + "," + T + R"(,"updated_at":-5)"),
                 rec(-5)},
        ReadCase{"updated_at_min",
                 object(R"("v":1,)" + U + "," + T + R"(,"updated_at":-9223372036854775808)"),
                 rec(INT64_MIN)},
        ReadCase{"array_three", R"([1,"u1","rt-0123456789abcdef"])", rec(0)},
        ReadCase{"array_four", R"( [ 1 , "u1" , "rt-0123456789abcdef" , 99 ] )", rec(99)}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

std::string with_v(std::string_view v) {
  return object(R"("v":)" + std::string(v) + "," + U + "," + T);
}
std::string with_at(std::string_view at) {
  return object(R"("v":1,)" + U + "," + T + R"(,"updated_at":)" + std::string(at));
}

INSTANTIATE_TEST_SUITE_P(
    Invalid, SharedRecordReadTest,
    testing::Values(
        ReadCase{"empty", "", {}}, ReadCase{"string_value", R"("x")", {}},
        ReadCase{"number_value", "1", {}}, ReadCase{"null_value", "null", {}},
        ReadCase{"empty_object", "{}", {}}, ReadCase{"array_two", R"([1,"u1"])", {}},
        ReadCase{"array_five", R"([1,"u1","rt-0123456789abcdef",1,2])", {}},
        ReadCase{"array_bad_type", R"([1,"u1",5])", {}},
        ReadCase{"v_missing", object(U + "," + T), {}},
        ReadCase{"user_id_missing", object(R"("v":1,)" + T), {}},
        ReadCase{"v_twice", object(R"("v":1,"v":1,)" + U + "," + T), {}},
        ReadCase{"user_id_twice", object(R"("v":1,)" + U + "," + U + "," + T), {}},
        ReadCase{"updated_at_twice", with_at(R"(1,"updated_at":1)"), {}},
        ReadCase{"v_2", with_v("2"), {}}, ReadCase{"v_0", with_v("0"), {}},
        ReadCase{"v_256", with_v("256"), {}}, ReadCase{"v_negative", with_v("-1"), {}},
        ReadCase{"v_fraction", with_v("1.0"), {}}, ReadCase{"v_exponent", with_v("1e0"), {}},
        ReadCase{"v_string", with_v(R"("1")"), {}}, ReadCase{"v_true", with_v("true"), {}},
        ReadCase{"v_null", with_v("null"), {}}, ReadCase{"v_leading_zero", with_v("01"), {}},
        ReadCase{"at_fraction", with_at("1.5"), {}}, ReadCase{"at_exponent", with_at("1e3"), {}},
        ReadCase{"at_minus_zero", with_at("-0"), {}}, ReadCase{"at_null", with_at("null"), {}},
        ReadCase{"at_string", with_at(R"("12")"), {}},
        ReadCase{"at_too_big", with_at("9223372036854775808"), {}},
        ReadCase{"at_too_small", with_at("-9223372036854775809"), {}},
        ReadCase{"user_id_number", object(R"("v":1,"user_id":7,)" + T), {}},
        ReadCase{"token_null", object(R"("v":1,)" + U + R"(,"refresh_token":null)"), {}},
        ReadCase{"trailing_text", object(R"("v":1,)" + U + "," + T) + " x", {}},
        ReadCase{"trailing_value", object(R"("v":1,)" + U + "," + T) + "{}", {}},
        ReadCase{"trailing_comma", object(R"("v":1,)" + U + "," + T + ","), {}},
        ReadCase{"unknown_value_broken", object(R"("x":[1,,2],"v":1,)" + U + "," + T), {}},
        ReadCase{"unclosed", R"({"v":1,)" + U + "," + T, {}},
        ReadCase{"raw_control_in_string",
                 object(R"("v":1,"user_id":"u)"
                        "\x01"
                        R"(",)" +
                        T),
                 {}},
        ReadCase{"lone_surrogate", object(R"("v":1,"x":"\ud800",)" + U + "," + T), {}},
        ReadCase{"bad_escape", object(R"("v":1,"x":"\q",)" + U + "," + T), {}},
        ReadCase{"not_utf8",
                 object(R"("v":1,"x":")"
                        "\xff"
                        R"(",)" +
                        U + "," + T),
                 {}},
        ReadCase{"user_id_fails_check", object(R"("v":1,"user_id":"u.1",)" + T), {}},
        ReadCase{"user_id_escaped_dot", object(R"("v":1,"user_id":"u\u002e1",)" + T), {}},
        ReadCase{"token_too_short", object(R"("v":1,)" + U + R"(,"refresh_token":"short")"), {}},
        ReadCase{"key_case_matters", object(R"("V":1,)" + U + "," + T), {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvel::signin
