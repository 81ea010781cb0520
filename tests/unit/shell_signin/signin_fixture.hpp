// The shared sign-in state of one test: a state directory of its own, the sandbox's keyring
// emptied, and the platform stand-in on the port the compiled-in sign-in address names.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/shared_record.hpp>
#include <orvel/signin/vault.hpp>

#include "../common/test_env.hpp"
#include "../shell/shell_fixture.hpp"
#include "../signin_net/standin_server.hpp"
#include "deskview/headless.hpp"
#include "signin/last_seen.hpp"

namespace orvel::shell::test {

namespace fs = std::filesystem;

inline const signin::SharedRecord OLD_RECORD{1, "old-user", "old-refresh-token-0001", 5};

class SigninFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("ORVEL_TEST_PKI") == nullptr) GTEST_SKIP() << "needs sandbox-run";
    server_ = std::make_unique<signin::test::StandinServer>(443);
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << "needs sandbox-run";
    server_->reset();
    root_ = std::make_unique<orvel::test::ScratchDir>("shell-signin");
    env_.set("ORVEL_SIGNIN_DIR", state_dir().string());
    env_.set("ORVEL_SHARED_SIGNIN", std::nullopt);
    ASSERT_TRUE(signin::vault_delete(signin::shared_vault_key()).has_value());
    LAST_SEEN_SIGNED_OUT_AT = 0;
  }

  // The shell application, set up with shared sign-in off (so with no launch start and no
  // watcher); the switch is then unset again. Gives the main window.
  deskview::Window set_up_shell(std::optional<deskview::App>& app, const std::string& start) {
    env_.set("ORVEL_SHARED_SIGNIN", "0");
    app.emplace(build_shell_app(start));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(deskview::headless::run_setup(*app).has_value());
    (void)testing::internal::GetCapturedStderr();
    env_.set("ORVEL_SHARED_SIGNIN", std::nullopt);
    return *app->window("main");
  }

  static signin::test::StandinServer& server() { return *server_; }
  // Not created: the operations create it when they need it.
  [[nodiscard]] fs::path state_dir() const { return root_->path() / "state"; }
  [[nodiscard]] fs::path lock_path() const { return state_dir() / "device.lock"; }

  void write_marker(std::string_view content) const {
    fs::create_directories(state_dir());
    orvel::test::write_text(state_dir() / "signed-out-at", content);
  }
  // A lock file of another process, as fresh as it gets.
  void hold_foreign_lock() const {
    fs::create_directories(state_dir());
    std::ofstream(lock_path()) << "999999\n";
  }

  static void store(const signin::SharedRecord& record) {
    ASSERT_TRUE(signin::vault_store(signin::shared_vault_key(), signin::shared_record_json(record))
                    .has_value());
  }
  static std::optional<signin::SharedRecord> stored() {
    const auto record = signin::read_shared_record(signin::shared_vault_key());
    EXPECT_TRUE(record.has_value()) << "vault error: " << record.error().message;
    return record ? *record : std::nullopt;
  }

  static void answer(const char* path, int status, const std::string& body, int times = 1) {
    server().script(
        {{"method", "POST"}, {"path", path}, {"status", status}, {"body", body}, {"times", times}});
  }

  orvel::test::ScopedEnv env_;
  std::unique_ptr<orvel::test::ScratchDir> root_;

 private:
  static inline std::unique_ptr<signin::test::StandinServer> server_;
};

// Runs the main loop until `done` holds. A task's answer from another thread does not wake the
// headless loop, so a ticker does.
inline bool run_until_answered(const deskview::AppHandle& app, const std::function<bool()>& done) {
  std::atomic<bool> waiting{true};
  std::thread ticker([&] {
    while (waiting) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      deskview::headless::notify(app);
    }
  });
  const bool ok = deskview::headless::run_until(app, done);
  waiting = false;
  ticker.join();
  return ok;
}

template <class Run>
std::string stderr_of(Run run) {
  testing::internal::CaptureStderr();
  run();
  return testing::internal::GetCapturedStderr();
}

}  // namespace orvel::shell::test
