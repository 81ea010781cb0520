// orvel-tarnel.exe of the Windows build under Wine: the two sign-in switches against a record that
// another program stored through CredWriteW, the stand-in platform, and a lock held elsewhere;
// and a start without a switch, which has no window to open.
#include <gtest/gtest.h>

#include <orvel/settings.hpp>
#include <orvel/signin/marker.hpp>

#include "orvel/platform/files.hpp"
#include "standin_server.hpp"
#include "win32_test_support.hpp"

namespace orvel::signin {
namespace {

using orvel::test::hex;

const std::string TARGET = "shared." + std::string(settings::SIGNIN_VAULT_SERVICE);
const std::string TOKEN = "rt-switch-0123456789";

class Win32Switches : public testing::Test {
 protected:
  // The variable has to be set before the first child starts, since a child gets its environment
  // at creation.
  void SetUp() override {
    env_.set(L"ORVEL_SIGNIN_DIR", orvel::test::wide(state_.path().string()));
    forget();
  }
  void TearDown() override { forget(); }

  // The result is ignored because the entry is often absent already.
  static void forget() {
    (void)orvel::test::run(orvel::test::helper("cred_writer"), {"delete", TARGET});
  }

  // The JSON is turned into UTF-16LE, the form the program expects in the entry, and then into
  // hexadecimal for the command line.
  static void store_by_other_program() {
    const std::string json =
        R"({"v":1,"user_id":"u-7","refresh_token":")" + TOKEN + R"(","updated_at":1700000000000})";
    const auto result =
        orvel::test::run(orvel::test::helper("cred_writer"),
                         {"write", TARGET, "shared", hex(orvel::test::utf16le(json))});
    ASSERT_EQ(result.exit_code, 0) << result.err;
  }

  // The helper's exit code alone tells whether the entry exists; its output is not parsed.
  static bool stored() {
    return orvel::test::run(orvel::test::helper("cred_writer"), {"read", TARGET}).exit_code == 0;
  }

  static platform::ProcessResult shell(std::vector<std::string> args) {
    return orvel::test::run(orvel::test::helper("orvel-tarnel"), std::move(args));
  }

  // `env_` is declared last and so destroyed first: the variable is restored before the directory
  // it names is removed.
  orvel::test::ScratchDir state_;
  orvel::test::ScopedEnv env_;
};

TEST_F(Win32Switches, StateQueryReadsTheRecordOtherProgramsStore) {
  auto none = shell({"--orvel-signin-state"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "shared sign-in: signed out\n");
  EXPECT_EQ(none.err, "");

  store_by_other_program();
  // Anywhere in the list, with the other switch too: the state line only, the record stays.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--orvel-signin-state"},
           {"https://app.orvel.test/x", "--orvel-signout", "--orvel-signin-state"}}) {
    auto in = shell(args);
    EXPECT_EQ(in.exit_code, 0);
    EXPECT_EQ(in.out, "shared sign-in: signed in\n");
  }
  EXPECT_TRUE(stored());
  // A query leaves no lock file behind.
  EXPECT_FALSE(std::filesystem::exists(state_.path() / "device.lock"));
}

TEST_F(Win32Switches, SignOutLogsOutDeletesTheRecordAndRaisesTheMarker) {
  test::StandinServer server;
  store_by_other_program();
  // A marker ahead of the clock shows that sign-out adds one to the old value instead of writing
  // the current time: 9999999999999 becomes 10000000000000.
  ASSERT_TRUE(platform::write_file(state_.path() / "signed-out-at", "9999999999999\n"));

  auto out = shell({"--orvel-signout"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(out.err, "");
  EXPECT_FALSE(stored());
  EXPECT_EQ(read_signed_out_at(state_.path()), 10000000000000);
  EXPECT_FALSE(std::filesystem::exists(state_.path() / "device.lock"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u) << requests.dump();
  EXPECT_EQ(requests[0]["path"], "/api/auth/logout");
  // The body is compared as text, so the order of its keys counts.
  EXPECT_EQ(requests[0]["body"], R"({"everywhere":true,"refreshToken":")" + TOKEN + R"("})");

  auto again = shell({"--orvel-signout"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "shared sign-in: signed out (no record)\n");
  // Signing out without a record still raises the marker by one.
  EXPECT_EQ(read_signed_out_at(state_.path()), 10000000000001);
  EXPECT_EQ(shell({"--orvel-signin-state"}).out, "shared sign-in: signed out\n");
}

TEST_F(Win32Switches, SignOutIsBusyWhileAFreshLockStands) {
  store_by_other_program();
  // The file was written just now, so its age is far below the stale limit and the process id in
  // it does not matter. Sign-out must give up with exit code 2, keeping both the record and the
  // foreign lock.
  ASSERT_TRUE(platform::write_file(state_.path() / "device.lock", "4242\n"));
  auto busy = shell({"--orvel-signout"});
  EXPECT_EQ(busy.exit_code, 2);
  EXPECT_EQ(busy.out, "");
  EXPECT_EQ(busy.err, "shared sign-in: sign-out failed (busy)\n");
  EXPECT_TRUE(stored());
  EXPECT_EQ(platform::read_file(state_.path() / "device.lock", 4096).value_or(""), "4242\n");
}

// Switches match only by exact spelling: an added `=1` or capital letters make the argument an
// ordinary one, and the start ends as it does with no arguments.
TEST_F(Win32Switches, ANormalStartSaysThereIsNoWindow) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{},
                                             {"https://app.orvel.test/app/tarnel"},
                                             {"--orvel-signout=1"},
                                             {"--ORVEL-SIGNIN-STATE"}}) {
    auto start = shell(args);
    EXPECT_NE(start.exit_code, 0);
    EXPECT_EQ(start.out, "");
    EXPECT_NE(start.err.find("has no window"), std::string::npos) << start.err;
  }
}

}  // namespace
}  // namespace orvel::signin
