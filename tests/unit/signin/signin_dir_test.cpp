#include <gtest/gtest.h>

#include <orvel/signin/signin_dir.hpp>

#include "test_support.hpp"

namespace orvel::signin {
namespace {

using test::ScopedEnv;
using Env = std::optional<std::string>;

struct DirCase {
  const char* name;
  Env own;      // ORVEL_SIGNIN_DIR
  Env runtime;  // XDG_RUNTIME_DIR
  Env home;
  std::string expected;
};

class SigninDirTest : public testing::TestWithParam<DirCase> {};

TEST_P(SigninDirTest, FollowsTheVariables) {
  const DirCase& c = GetParam();
  ScopedEnv tmpdir("TMPDIR", "/var/orvel-tmp");
  ScopedEnv own("ORVEL_SIGNIN_DIR", c.own);
  ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
  ScopedEnv home("HOME", c.home);
  EXPECT_EQ(signin_dir().string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SigninDirTest,
    testing::Values(
        DirCase{"nothing_set", {}, {}, {}, "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"home_not_unicode", {}, {}, "/home/\xff", "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"home_empty", {}, {}, "", "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"home_user", {}, {}, "/home/user", "/var/orvel-tmp/orvel-signin-09ba673d"},
        DirCase{
            "home_non_ascii", {}, {}, "/home/zo\xc3\xab", "/var/orvel-tmp/orvel-signin-53331983"},
        DirCase{"runtime_dir",
                {},
                "/run/user/1000",
                "/home/user",
                "/run/user/1000/orvel-signin-09ba673d"},
        DirCase{"runtime_dir_empty", {}, "", {}, "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"own_empty_is_unset", "", "/run/user/7", {}, "/run/user/7/orvel-signin-84222325"},
        DirCase{"own_blanks_kept", "  ", "/run/user/7", "/home/user", "  "},
        DirCase{"own_relative_no_name", "state/here", "/run/user/7", {}, "state/here"},
        DirCase{"own_not_unicode", "/srv/\xff", {}, {}, "/srv/\xff"}),
    [](const testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

// The hash must stay the low half of 64-bit FNV-1a, which other shells compute.
TEST(HomeHash, IsTheLowHalfOfFnv1a64) {
  auto fnv1a64 = [](std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return static_cast<std::uint32_t>(h);
  };
  for (std::string_view text : {"", "/home/user", "/root", "/home/zo\xc3\xab", "\x01\xff\x80"}) {
    EXPECT_EQ(home_hash_of(text), fnv1a64(text)) << text;
  }
}

TEST(HomeHash, NameIsZeroPaddedLowerHex) {
  EXPECT_EQ(signin_dir_name(0), "orvel-signin-00000000");
  EXPECT_EQ(signin_dir_name(0xABCDEF), "orvel-signin-00abcdef");
  EXPECT_EQ(signin_dir_name(0xFFFFFFFF), "orvel-signin-ffffffff");
}

}  // namespace
}  // namespace orvel::signin
