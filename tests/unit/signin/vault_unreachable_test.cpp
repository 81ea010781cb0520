// No Secret Service to talk to must give vault errors, never a hang. Each suite runs in its own
// process: the session bus connection, once made, lasts for the process.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include <orvel/platform/process.hpp>
#include <orvel/signin/vault.hpp>

#include "test_support.hpp"

namespace orvel::signin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every operation fails within `bound`.
void expect_vault_errors_within(Clock::duration bound) {
  const VaultKey key = shared_vault_key();
  const auto start = Clock::now();
  auto read = read_shared_record(key);
  EXPECT_FALSE(read);
  EXPECT_FALSE(vault_store(key, shared_record_json({1, "u", "rt-0123456789abcdef", 1})));
  EXPECT_FALSE(vault_delete(key));
  EXPECT_LT(Clock::now() - start, bound);
  if (!read) {
    EXPECT_FALSE(read.error().message.empty());
  }
}

TEST(VaultNoBus, EveryOperationFailsPromptly) {
  const char* address = ::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || std::string_view(address).find("/nonexistent/") == std::string::npos) {
    GTEST_SKIP() << "needs DBUS_SESSION_BUS_ADDRESS pointing nowhere";
  }
  // Far below the vault's own deadline: nothing waited for a time-out.
  expect_vault_errors_within(5s);
}

// A private session bus of the test: no keyring on it, or only a service that never comes up.
class PrivateBus : public testing::Test {
 protected:
  void SetUp() override {
    if (::getenv("ORVEL_TEST_PKI") == nullptr) GTEST_SKIP() << "needs sandbox-run";
  }
  void TearDown() override {
    if (daemon_pid_ > 0) ::kill(static_cast<pid_t>(daemon_pid_), SIGTERM);
  }

  // Starts a dbus-daemon whose only activatable service (if any) is `service_file`.
  void start_bus(std::string_view service_file) {
    const auto services = tmp_.path() / "services";
    std::filesystem::create_directories(services);
    if (!service_file.empty()) {
      test::write_text(services / "org.freedesktop.secrets.service", service_file);
    }
    const auto config = tmp_.path() / "bus.conf";
    test::write_text(config,
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                     "Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><auth>EXTERNAL</auth><listen>unix:dir=" +
                         tmp_.path().string() + "</listen><servicedir>" + services.string() +
                         "</servicedir><limit name=\"service_start_timeout\">60000"
                         "</limit><policy context=\"default\"><allow send_destination=\"*\" "
                         "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                         "</policy></busconfig>\n");
    platform::ProcessSpec spec;
    spec.program = "dbus-daemon";
    spec.args = {"--config-file=" + config.string(), "--fork", "--print-address=1", "--print-pid=1",
                 "--nopidfile"};
    spec.stdin_mode = platform::Stdio::Null;
    spec.stdout_mode = platform::Stdio::Capture;
    auto result = platform::run_and_wait(spec);
    ASSERT_TRUE(result && result->exit_code == 0);
    std::istringstream out(result->out);
    std::string address;
    out >> address >> daemon_pid_;
    ASSERT_FALSE(address.empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }

  test::ScratchDir tmp_;
  long daemon_pid_ = 0;
};

class VaultNoKeyring : public PrivateBus {};
class VaultStalled : public PrivateBus {};

TEST_F(VaultNoKeyring, BusWithoutSecretServiceFailsPromptly) {
  start_bus("");
  expect_vault_errors_within(5s);
}

// The service is being started but never answers: the vault gives up at its deadline (10 s
// and a grace second) instead of waiting for the bus.
TEST_F(VaultStalled, ServiceThatNeverAnswersIsBounded) {
  start_bus("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 30\n");
  const VaultKey key = shared_vault_key();
  const auto start = Clock::now();
  auto read = read_shared_record(key);
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(read);
  EXPECT_GE(waited, 9s);
  EXPECT_LT(waited, 15s);
}

}  // namespace
}  // namespace orvel::signin
