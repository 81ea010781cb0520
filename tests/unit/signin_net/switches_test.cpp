// The command-line sign-in switches of the built program, with the sandbox's keyring (written
// and read with secret-tool, an independent client) and the stand-in on the compiled-in host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <orvel/platform/process.hpp>
#include <orvel/settings.hpp>

#include "../common/keyring.hpp"
#include "../common/test_env.hpp"
#include "standin_server.hpp"

namespace orvel::signin {
namespace {

namespace fs = std::filesystem;
using orvel::test::read_text;
using platform::ProcessSpec;
using platform::Stdio;

constexpr const char* STATE = "--orvel-signin-state";
constexpr const char* SIGNOUT = "--orvel-signout";
// Tests compare the vault's content with this text byte for byte, and the logout body must carry
// its refresh token.
const std::string RECORD =
    R"({"v":1,"user_id":"u-7","refresh_token":"rt-switch-0123456789","updated_at":1700000000000})";

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Records a failure instead of throwing, so a test goes on with a default result and its later
// expectations may fail as well. ADD_FAILURE is used because the ASSERT macros cannot return from
// a function that has a result.
platform::ProcessResult run_or_fail(const ProcessSpec& spec) {
  auto result = platform::run_and_wait(spec);
  if (!result || !result->exit_code) {
    ADD_FAILURE() << spec.program << " did not run to its end";
    return {};
  }
  return *result;
}

// One server serves the whole suite, while each test gets its own scratch folder. The vault entry
// and the server's request list outlive a test, so SetUp clears both; without that, a record or
// request of one test would show up in the next.
class Switches : public ::testing::Test {
 protected:
  // The program calls the compiled-in base address, which has no port.
  static void SetUpTestSuite() { server_ = std::make_unique<test::StandinServer>(443); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    server().reset();
    root_ = std::make_unique<orvel::test::ScratchDir>("signin-switch");
    (void)secret_tool(
        {"clear", "service", std::string(settings::SIGNIN_VAULT_SERVICE), "username", "shared"});
  }

  static test::StandinServer& server() { return *server_; }
  fs::path state_dir() const { return root_->path() / "state"; }

  // The program with the test's state directory and without a display; `program_name` in
  // place of its path as element 0 when given.
  Outcome tarnel(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 const std::optional<std::string>& program_name = std::nullopt) const {
    const char* binary = std::getenv("ORVEL_SWITCH_BINARY");
    if (binary == nullptr) {
      ADD_FAILURE() << "ORVEL_SWITCH_BINARY is not set";
      return {};
    }
    // env reads its words in order: first the variables to drop, then the assignments, then the
    // program to run. The extra assignments must therefore go in before the binary, and the
    // program's own arguments after it.
    ProcessSpec spec{
        "env",
        {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "ORVEL_SIGNIN_DIR=" + state_dir().string()}};
    spec.args.insert(spec.args.end(), env.begin(), env.end());
    // bash takes program_name as $0 and the binary with its arguments as "$@", and exec -a then
    // starts the binary under that name. With STATE as the name and no arguments, the program sees
    // STATE as element 0 and nothing after it.
    if (program_name) {
      spec.args.insert(spec.args.end(), {"bash", "-c", "exec -a \"$0\" \"$@\"", *program_name});
    }
    spec.args.push_back(binary);
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.stdin_mode = Stdio::Null;
    spec.stdout_mode = Stdio::Capture;
    spec.stderr_mode = Stdio::Capture;
    const auto result = run_or_fail(spec);
    return {result.exit_code.value_or(-1), result.out, result.err};
  }

  static platform::ProcessResult secret_tool(std::vector<std::string> args) {
    ProcessSpec spec{"secret-tool", std::move(args)};
    spec.stdin_mode = Stdio::Null;
    spec.stdout_mode = Stdio::Capture;
    spec.stderr_mode = Stdio::Capture;
    return run_or_fail(spec);
  }

  // The secret travels as a shell argument and printf adds no newline, so the vault holds exactly
  // these bytes and stored() can be compared with them. A failed ASSERT here leaves only this
  // helper; the calling test continues.
  static void store_with_secret_tool(const std::string& secret) {
    const std::string service(settings::SIGNIN_VAULT_SERVICE);
    ProcessSpec spec{"sh",
                     {"-c",
                      "printf %s \"$1\" | secret-tool store --label=test service \"$2\" "
                      "username shared target default",
                      "sh", secret, service}};
    ASSERT_EQ(run_or_fail(spec).exit_code, 0);
  }

  // The stored secret, or nothing.
  static std::optional<std::string> stored() {
    const auto lookup = secret_tool(
        {"lookup", "service", std::string(settings::SIGNIN_VAULT_SERVICE), "username", "shared"});
    // A non-zero exit counts as no record, whatever its cause.
    if (lookup.exit_code != 0) return std::nullopt;
    return lookup.out;
  }

  void place_lock(std::chrono::seconds age) const {
    fs::create_directories(state_dir());
    const auto lock = state_dir() / "device.lock";
    // The temporary stream is closed at the end of this statement. The time must be set after
    // that, because a later flush would make the file look fresh again.
    std::ofstream(lock) << "999999\n";
    fs::last_write_time(lock, fs::file_time_type::clock::now() - age);
  }

  std::unique_ptr<orvel::test::ScratchDir> root_;

 private:
  static inline std::unique_ptr<test::StandinServer> server_;
};

const Outcome SIGNED_IN{0, "shared sign-in: signed in\n", ""};
const Outcome SIGNED_OUT{0, "shared sign-in: signed out\n", ""};
const Outcome RECORD_REMOVED{0, "shared sign-in: signed out (record removed)\n", ""};
const Outcome NO_RECORD{0, "shared sign-in: signed out (no record)\n", ""};

// Compares both streams in full, so a stray warning on standard error fails a run that otherwise
// succeeded.
void expect_run(const Outcome& actual, const Outcome& expected) {
  EXPECT_EQ(actual.exit_code, expected.exit_code);
  EXPECT_EQ(actual.out, expected.out);
  EXPECT_EQ(actual.err, expected.err);
}

TEST_F(Switches, StateFollowsTheRecordInTheVault) {
  expect_run(tarnel({STATE}), SIGNED_OUT);
  store_with_secret_tool(RECORD);
  expect_run(tarnel({STATE}), SIGNED_IN);
  // Same user and token, but v is 2: a record of another version reads as signed out, not as an
  // error.
  store_with_secret_tool(R"({"v":2,"user_id":"u-7","refresh_token":"rt-switch-0123456789"})");
  expect_run(tarnel({STATE}), SIGNED_OUT);
  // Asking for the state stays local: no request in any of the three runs, and no lock file left
  // behind.
  EXPECT_TRUE(server().requests().empty());
  EXPECT_FALSE(fs::exists(state_dir() / "device.lock"));
}

TEST_F(Switches, SignOutWithARecordLogsOutDeletesAndRaisesTheMarker) {
  store_with_secret_tool(RECORD);
  expect_run(tarnel({SIGNOUT}), RECORD_REMOVED);

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/api/auth/logout");
  EXPECT_EQ(requests[0]["host"], "app.orvel.test");
  // Compared as raw text, so the order of the keys and the absence of spaces count too.
  EXPECT_EQ(requests[0]["body"], R"({"everywhere":true,"refreshToken":"rt-switch-0123456789"})");
  EXPECT_EQ(stored(), std::nullopt);
  // The marker must hold at least one character before its final newline; its value is tested in
  // the next test.
  const auto marker = read_text(state_dir() / "signed-out-at");
  EXPECT_TRUE(marker.size() > 1 && marker.ends_with("\n")) << marker;
  EXPECT_FALSE(fs::exists(state_dir() / "device.lock"));
  expect_run(tarnel({STATE}), SIGNED_OUT);
}

TEST_F(Switches, SignOutWithoutARecordSendsNothing) {
  fs::create_directories(state_dir());
  // An old marker of 41 makes the rise visible: even with no record to delete, the sign-out must
  // write a larger number. stoll stops at the newline.
  std::ofstream(state_dir() / "signed-out-at") << "41\n";
  expect_run(tarnel({SIGNOUT}), NO_RECORD);
  EXPECT_TRUE(server().requests().empty());
  EXPECT_GT(std::stoll(read_text(state_dir() / "signed-out-at")), 41);
}

// A lock of age 0 belongs to someone else at work. The sign-out must give up with exit code 2 and
// leave the record, the server and the lock itself untouched.
TEST_F(Switches, SignOutIsBusyWhileAFreshForeignLockStands) {
  store_with_secret_tool(RECORD);
  place_lock(std::chrono::seconds(0));
  expect_run(tarnel({SIGNOUT}), {2, "", "shared sign-in: sign-out failed (busy)\n"});
  EXPECT_EQ(stored(), RECORD);
  EXPECT_TRUE(server().requests().empty());
  EXPECT_TRUE(fs::exists(state_dir() / "device.lock"));
}

TEST_F(Switches, SignOutTakesAStaleLock) {
  store_with_secret_tool(RECORD);
  // At 21 seconds the lock counts as abandoned, so the sign-out goes through and no lock remains.
  // Keep this age above the program's limit if that limit changes.
  place_lock(std::chrono::seconds(21));
  expect_run(tarnel({SIGNOUT}), RECORD_REMOVED);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_FALSE(fs::exists(state_dir() / "device.lock"));
}

TEST_F(Switches, StateWinsWhenBothAreGivenAndAddressesAreIgnored) {
  store_with_secret_tool(RECORD);
  const std::string address(settings::START_ADDRESS);
  // The lists cover both orders of the two switches, a repeated sign-out, and other words before
  // and between them. One sign-out carried out by mistake would delete the record and fail the
  // following runs as well.
  const std::vector<std::string> arg_lists[] = {
      {STATE, SIGNOUT},
      {SIGNOUT, STATE},
      {address, SIGNOUT, "x", STATE},
      {SIGNOUT, SIGNOUT, address, STATE},
  };
  for (const auto& args : arg_lists) {
    SCOPED_TRACE(::testing::PrintToString(args));
    expect_run(tarnel(args), SIGNED_IN);
  }
  EXPECT_EQ(stored(), RECORD);
  // The same address without STATE: now the sign-out runs, which shows that the earlier lists were
  // decided by STATE and not by the address.
  expect_run(tarnel({address, SIGNOUT}), RECORD_REMOVED);
}

TEST_F(Switches, SwitchAsTheProgramNameCounts) {
  store_with_secret_tool(RECORD);
  // No arguments at all here, so only element 0 can have carried the switch.
  expect_run(tarnel({}, {}, STATE), SIGNED_IN);
  expect_run(tarnel({"https://app.orvel.test/app/tarnel"}, {}, SIGNOUT), RECORD_REMOVED);
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(Switches, SharedSigninSwitchedOffIsIgnored) {
  store_with_secret_tool(RECORD);
  // The variable is set to 0 for both switches, and the results are the same as without it.
  expect_run(tarnel({STATE}, {"ORVEL_SHARED_SIGNIN=0"}), SIGNED_IN);
  expect_run(tarnel({SIGNOUT}, {"ORVEL_SHARED_SIGNIN=0"}), RECORD_REMOVED);
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(Switches, UnreachableVaultReadsAsSignedOutAndFailsTheSignOut) {
  store_with_secret_tool(RECORD);
  // The socket path lies in the scratch folder and is never created, so the program cannot connect
  // to the bus. Only the program gets this setting; stored() still reaches the real keyring and
  // can prove that the record survived.
  const std::string no_bus =
      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_->path() / "no-bus").string();
  expect_run(tarnel({STATE}, {no_bus}), SIGNED_OUT);
  expect_run(tarnel({SIGNOUT}, {no_bus}), {2, "", "shared sign-in: sign-out failed (no-vault)\n"});
  EXPECT_EQ(stored(), RECORD);
  EXPECT_FALSE(fs::exists(state_dir() / "signed-out-at"));
}

// In a sandbox of its own: the login collection is locked, as a screen lock does. The locked
// vault is the vault error, never "no record": the sign-out fails and changes nothing, and the
// state reads as signed out; neither asks for the password.
using SwitchesLocked = Switches;

// The alias reuses the fixture under a second suite name, so a name filter can run this test
// alone. SetUpTestSuite runs for that name as well.
TEST_F(SwitchesLocked, ALockedVaultFailsTheSignOutAndChangesNothing) {
  store_with_secret_tool(RECORD);
  fs::create_directories(state_dir());
  std::ofstream(state_dir() / "signed-out-at") << "41\n";
  ASSERT_TRUE(orvel::test::lock_login_collection());

  expect_run(tarnel({SIGNOUT}), {2, "", "shared sign-in: sign-out failed (no-vault)\n"});
  expect_run(tarnel({STATE}), SIGNED_OUT);
  EXPECT_TRUE(server().requests().empty());
  EXPECT_EQ(read_text(state_dir() / "signed-out-at"), "41\n");
  EXPECT_FALSE(fs::exists(state_dir() / "device.lock"));

  // Unlocking has to come before stored(), which needs a readable vault. The final run shows that
  // the same record counts again once the lock is gone.
  ASSERT_TRUE(orvel::test::unlock_login_collection());
  EXPECT_EQ(stored(), RECORD);
  expect_run(tarnel({STATE}), SIGNED_IN);
}

}  // namespace
}  // namespace orvel::signin

namespace orvel::signin {
namespace {

// The files that the loader mapped during one run of the program, from LD_DEBUG's log.
std::string loaded_files(const fs::path& log_dir) {
  std::string files;
  // The loader writes one file per process, with the process ID added to the given name, so
  // children of the program are counted too.
  for (const auto& entry : fs::directory_iterator(log_dir)) {
    std::istringstream log(read_text(entry.path()));
    for (std::string line; std::getline(log, line);) {
      if (const auto at = line.find("file="); at != std::string::npos)
        files += line.substr(at) + "\n";
    }
  }
  return files;
}

TEST_F(Switches, LoadNeitherTheWindowPartNorAnHttpsStackTheyDoNotUse) {
  // Only a sign-out that finds a record has a token to send, so it is the only case that may load
  // the HTTPS library.
  const struct {
    const char* name;
    bool record;
    const char* program_switch;
    bool calls_out;  // the logout call
  } cases[] = {
      {"state, no record", false, STATE, false},
      {"state, a record", true, STATE, false},
      {"sign-out, no record", false, SIGNOUT, false},
      {"sign-out, a record", true, SIGNOUT, true},
  };
  // SetUp clears the vault once per test, not per case, so the loop clears it again; otherwise the
  // record of the second case would turn the third into a sign-out with a record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)secret_tool(
        {"clear", "service", std::string(settings::SIGNIN_VAULT_SERVICE), "username", "shared"});
    if (c.record) store_with_secret_tool(RECORD);
    const fs::path log_dir = root_->path() / c.name;
    fs::create_directories(log_dir);
    const auto ran = tarnel({c.program_switch},
                            {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (log_dir / "ld").string()});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    const auto files = loaded_files(log_dir);
    // Guards the checks below: with an empty or misplaced log, every "not loaded" check would pass
    // without proving anything.
    ASSERT_NE(files.find("libsecret"), std::string::npos) << "no loader log:\n" << files;
    for (const char* window_part :
         {"orvel-tarnel-window", "libwebkit2gtk", "libgtk-3", "libgdk-3"}) {
      EXPECT_EQ(files.find(window_part), std::string::npos) << window_part;
    }
    // Tested in both directions: libcurl must be present when the logout call is made and absent
    // in the other three cases.
    EXPECT_EQ(files.find("libcurl") != std::string::npos, c.calls_out) << files;
  }
}

}  // namespace
}  // namespace orvel::signin
