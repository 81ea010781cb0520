#include <gtest/gtest.h>

#include "startup.hpp"

namespace orvel::shell {
namespace {

TEST(SwitchScan, FindsEitherSwitchAnywhereByExactBytes) {
  using S = SigninSwitch;
  const std::pair<std::vector<std::string>, S> cases[] = {
      {{}, S::None},
      {{"orvel-tarnel"}, S::None},
      {{"orvel-tarnel", "--orvel-signout"}, S::SignOut},
      {{"orvel-tarnel", "--orvel-signin-state"}, S::State},
      {{"--orvel-signout"}, S::SignOut},  // element 0 counts too
      {{"orvel-tarnel", "https://app.orvel.test/app/tarnel", "--orvel-signout"}, S::SignOut},
      {{"orvel-tarnel", "--orvel-signout", "--orvel-signin-state"}, S::State},
      {{"orvel-tarnel", "--orvel-signin-state", "--orvel-signout"}, S::State},
      {{"orvel-tarnel", "--orvel-signout=1", "--ORVEL-SIGNOUT", " --orvel-signout",
        "-orvel-signout", "--orvel-signin-state\n", "--orvel-signin"},
       S::None},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(scan_signin_switches(args), expected) << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace orvel::shell
