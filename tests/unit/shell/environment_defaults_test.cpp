/*
 * Covers two ways of setting variables for the start: apply_environment_defaults fills in only
 * what is absent, while set_env_flag overwrites. Results are read back in this process and through
 * a child, and a refused name is followed from the returned error to the exit of the process.
 */
#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "orvel/platform/env.hpp"
#include "orvel/platform/process.hpp"
#include "startup.hpp"

namespace orvel::shell {
namespace {

constexpr const char* DMABUF = "WEBKIT_DISABLE_DMABUF_RENDERER";
constexpr const char* COMPOSITING = "WEBKIT_DISABLE_COMPOSITING_MODE";

TEST(EnvironmentDefaults, SetsOnlyWhatIsAbsentEachOnItsOwn) {
  using V = std::optional<std::string>;
  // An empty value counts as set and stays empty. Each variable is judged alone: "0" in the first
  // does not keep the second from becoming "1". The FF FE row shows that a value which is not
  // valid UTF-8 is kept byte for byte.
  const struct {
    V dmabuf, compositing;
    std::string dmabuf_after, compositing_after;
  } cases[] = {
      {{}, {}, "1", "1"},
      {"0", {}, "0", "1"},
      {"", {}, "", "1"},
      {{}, "0", "1", "0"},
      {"\xFF\xFE", "", "\xFF\xFE", ""},
      {"yes", "no", "yes", "no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dmabuf.value_or("<unset>") + " / " + c.compositing.value_or("<unset>"));
    test::ScopedEnv env;
    env.set(DMABUF, c.dmabuf);
    env.set(COMPOSITING, c.compositing);
    ASSERT_TRUE(apply_environment_defaults());
    EXPECT_EQ(platform::env_get(DMABUF).value, c.dmabuf_after);
    EXPECT_EQ(platform::env_get(COMPOSITING).value, c.compositing_after);
  }
}

TEST(EnvironmentDefaults, ReachChildProcesses) {
  test::ScopedEnv env;
  env.set(DMABUF, std::nullopt);
  env.set(COMPOSITING, std::nullopt);
  ASSERT_TRUE(apply_environment_defaults());
  const auto child = platform::run_and_wait(
      {.program = "sh",
       .args = {"-c", "echo \"$WEBKIT_DISABLE_DMABUF_RENDERER$WEBKIT_DISABLE_COMPOSITING_MODE\""},
       .stdout_mode = platform::Stdio::Capture});
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(child->out, "11\n");
}

TEST(SetEnvFlag, OverwritesWithOne) {
  test::ScopedEnv env;
  env.set("ORVEL_TEST_FLAG", "0");
  ASSERT_TRUE(set_env_flag("ORVEL_TEST_FLAG"));
  EXPECT_EQ(platform::env_get("ORVEL_TEST_FLAG").value, "1");
}

TEST(SetEnvFlag, RefusalIsTheMessageNamingVariableValueAndSystemError) {
  // setenv refuses a name that holds "=" with EINVAL, which makes this failure repeatable on any
  // POSIX system.
  const auto set = set_env_flag("ORVEL=BAD");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "failed to set environment variable ORVEL=BAD to \"1\": Invalid argument");
}

// The start's edge turns the refusal into the message on standard error and the failure status.
TEST(SetEnvFlagDeathTest, RefusalStopsWithVariableValueAndSystemError) {
  // The statement ends its process, so EXPECT_EXIT runs it in a child and matches the pattern
  // against what that child wrote to standard error.
  EXPECT_EXIT(stop_start(set_env_flag("ORVEL=BAD").error()), testing::ExitedWithCode(EXIT_FAILURE),
              "ORVEL=BAD.*\"1\".*Invalid argument");
}

}  // namespace
}  // namespace orvel::shell
