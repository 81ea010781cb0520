// The stand-in's control API, over whichever transport `StandinServer::control` uses.
#include "standin_server.hpp"

namespace orvel::signin::test {

// port_ comes from the child's ready line, so a server asked for port 0 still gives the port it
// really got.
std::string StandinServer::base_url() const {
  return "https://app.orvel.test:" + std::to_string(port_);
}

void StandinServer::reset() {
  (void)control("POST", "/__control/reset");
}

void StandinServer::script(const nlohmann::json& script) {
  (void)control("POST", "/__control/script", script.dump());
}

nlohmann::json StandinServer::requests() {
  return nlohmann::json::parse(control("GET", "/__control/requests"));
}

nlohmann::json StandinServer::wait_for_requests(int count, int timeout_s) {
  // The server holds the answer back, while control() gives up after 60 seconds, so a timeout_s
  // that reaches that ends in an exception.
  return nlohmann::json::parse(
      control("GET", "/__control/wait?kind=requests&count=" + std::to_string(count) +
                         "&timeout_s=" + std::to_string(timeout_s)));
}

std::string unreachable_base_url() {
  return "https://app.orvel.test:1";
}

}  // namespace orvel::signin::test
