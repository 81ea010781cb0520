// The platform stand-in for the tests under Wine: the test runner starts tests/e2e/platform/
// server.py beside Wine (ORVEL_STANDIN_PORT names its port) and this side speaks its control API
// over WinHTTP.
#include <windows.h>
#include <winhttp.h>

#include <stdexcept>

#include "standin_server.hpp"
#include "win32_test_support.hpp"

namespace orvel::signin::test {

namespace {

struct InternetCloser {
  void operator()(HINTERNET h) const { ::WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

}  // namespace

// Members are destroyed in reverse order, so the connection is closed before the session it came
// from.
struct StandinServer::Control {
  Internet session;
  Internet connection;
};

// The argument is ignored, as the server is already running and the environment names its port.
// reset() comes last, once the connection exists.
StandinServer::StandinServer(int) : control_(std::make_unique<Control>()) {
  const std::string port = orvel::test::env_text("ORVEL_STANDIN_PORT");
  if (port.empty())
    throw std::runtime_error("ORVEL_STANDIN_PORT is not set (run under tests/win32/wine-tests)");
  port_ = std::stoi(port);
  control_->session.reset(::WinHttpOpen(L"orvel-test-control", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!control_->session) throw std::runtime_error("WinHttpOpen failed");
  control_->connection.reset(::WinHttpConnect(control_->session.get(), L"app.orvel.test",
                                              static_cast<INTERNET_PORT>(port_), 0));
  if (!control_->connection) throw std::runtime_error("WinHttpConnect failed");
  reset();
}

// Defined here because destroying the unique_ptr needs the complete Control type.
StandinServer::~StandinServer() = default;

std::string StandinServer::control(std::string_view method, std::string_view path,
                                   const std::string& body) {
  const std::wstring wide_method = orvel::test::wide(method);
  const std::wstring wide_path = orvel::test::wide(path);
  Internet request(::WinHttpOpenRequest(control_->connection.get(), wide_method.c_str(),
                                        wide_path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request) throw std::runtime_error("WinHttpOpenRequest failed");
  const wchar_t* headers = L"content-type: application/json\r\n";
  auto* data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
  const auto size = static_cast<DWORD>(body.size());
  // The length of -1 lets WinHTTP measure the zero-terminated headers. `size` is given twice, as
  // the length sent now and as the total, because the whole body goes out in this call.
  if (!::WinHttpSendRequest(request.get(), headers, DWORD(-1), data, size, size, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr)) {
    throw std::runtime_error("stand-in control call failed: " + std::string(path));
  }
  std::string answer;
  for (;;) {
    char buffer[8192];
    DWORD n = 0;
    if (!::WinHttpReadData(request.get(), buffer, sizeof buffer, &n)) {
      throw std::runtime_error("stand-in control read failed");
    }
    // A successful read of zero bytes marks the end of the answer.
    if (n == 0) return answer;
    answer.append(buffer, n);
  }
}

}  // namespace orvel::signin::test
