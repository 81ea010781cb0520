// The platform stand-in server (tests/e2e/platform/server.py) as a child process of the test,
// with its control API. Needs the sandbox (ORVEL_TEST_PKI, the test hosts).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvel::signin::test {

class StandinServer {
 public:
  // Port 0: a free port.
  explicit StandinServer(int port = 0);
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // "https://app.orvel.test:PORT"
  [[nodiscard]] std::string base_url() const;

  void reset();
  // One scripted answer (see the server's control API).
  void script(const nlohmann::json& script);
  // The requests received so far, in arrival order.
  [[nodiscard]] nlohmann::json requests();
  // The requests once at least `count` have arrived (or after `timeout_s`, with fewer).
  [[nodiscard]] nlohmann::json wait_for_requests(int count, int timeout_s = 20);

 private:
  [[nodiscard]] std::string control(std::string_view method, std::string_view path,
                                    const std::string& body = "");

  struct Control;
  std::unique_ptr<Control> control_;  // one kept connection for the control calls
  int pid_ = -1;
  int port_ = 0;
};

// A base address on which nothing listens.
[[nodiscard]] std::string unreachable_base_url();

}  // namespace orvel::signin::test
