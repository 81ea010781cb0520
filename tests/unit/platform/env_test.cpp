/*
 * Checks how the process reads its surroundings: environment variables, the argument list and the
 * temporary directory. Text that is not valid UTF-8 is reported as such in variables and
 * arguments, not passed off as good text. The cases set real variables through ScopedEnv and read
 * them back through the platform calls, so they depend on process-wide state.
 */
#include "orvel/platform/env.hpp"

#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "orvel/platform/args.hpp"
#include "orvel/platform/temp_dir.hpp"

namespace orvel::platform {
namespace {

constexpr const char* VAR = "ORVEL_TEST_ENV_VARIABLE";

TEST(Env, TellsAbsentPresentAndNotUnicodeApart) {
  // The last row is a surrogate, U+D800, in three bytes, a form that UTF-8 forbids.
  const struct {
    std::optional<std::string> raw;
    EnvPresence presence;
  } cases[] = {
      {std::nullopt, EnvPresence::Absent},         {"", EnvPresence::Present},
      {"value with blanks", EnvPresence::Present}, {"\xD8\xAA\xD8\xA7", EnvPresence::Present},
      {"bad\xFF", EnvPresence::NotUnicode},        {"\xED\xA0\x80", EnvPresence::NotUnicode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.value_or("<unset>"));
    test::ScopedEnv env;
    env.set(VAR, c.raw);
    const EnvValue got = env_get(VAR);
    EXPECT_EQ(got.presence, c.presence);
    // The raw bytes are handed over even when they are not Unicode; only an absent variable gives
    // an empty value.
    EXPECT_EQ(got.value, c.raw.value_or(""));
  }
}

TEST(Env, NamesNoVariableCanHaveAreAbsent) {
  // The length of 6 keeps the NUL inside the name; cut there, it would find the real PATH.
  for (const std::string_view name :
       {std::string_view(""), std::string_view("PATH=x"), std::string_view("PATH\0x", 6)}) {
    EXPECT_EQ(env_get(name).presence, EnvPresence::Absent);
  }
}

TEST(Env, SetsForThisProcessAndItsChildren) {
  test::ScopedEnv env;
  env.set(VAR, std::nullopt);
  ASSERT_TRUE(env_set(VAR, "1").has_value());
  EXPECT_EQ(env_get(VAR).value, "1");
  ASSERT_TRUE(env_set(VAR, "").has_value());
  // Set to empty is not the same as unset.
  EXPECT_EQ(env_get(VAR).presence, EnvPresence::Present);
  EXPECT_EQ(env_get(VAR).value, "");
}

TEST(Env, RefusalCarriesTheSystemError) {
  // The value "1\0" "2" is split in two literals because "\02" would read as one octal escape.
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"A=B", "1"},
      {"", "1"},
      {std::string_view("A\0B", 3), "1"},
      {VAR, std::string_view("1\0"
                             "2",
                             3)},
  };
  for (const auto& [name, value] : refused) {
    const auto result = env_set(name, value);
    ASSERT_FALSE(result.has_value()) << name;
    EXPECT_EQ(result.error(), "Invalid argument");
  }
}

TEST(Args, AcceptsUtf8AndNamesTheFirstElementThatIsNot) {
  char prog[] = "/usr/bin/orvel";
  char persian[] = "\xD8\xAA\xD8\xA7\xD8\xB1\xD9\x86\xD9\x84";
  char empty[] = "";
  char bad[] = "caf\xE9";
  char also_bad[] = "\xC0\xAF";

  // Laid out like argv: the closing null is not part of the count of 3.
  char* good[] = {prog, persian, empty, nullptr};
  const auto ok = argument_list(3, good);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::vector<std::string>{prog, persian, ""}));

  char* with_bad[] = {prog, persian, bad, also_bad, nullptr};
  const auto failed = argument_list(4, with_bad);
  ASSERT_FALSE(failed.has_value());
  // Counted from the program name as 0, so bad is 2; also_bad at 3 goes unmentioned.
  EXPECT_EQ(failed.error().index, 2u);
  EXPECT_NE(failed.error().message.find("argument 2"), std::string::npos);
}

TEST(TempDir, UsesTmpdirOnlyWhenSetAndNotEmpty) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "/tmp"},
      {"", "/tmp"},
      {"/var/orvel-tmp", "/var/orvel-tmp"},
  };
  for (const auto& [tmpdir, expected] : cases) {
    test::ScopedEnv env;
    env.set("TMPDIR", tmpdir);
    EXPECT_EQ(system_temp_dir(), expected);
  }
}

}  // namespace
}  // namespace orvel::platform
