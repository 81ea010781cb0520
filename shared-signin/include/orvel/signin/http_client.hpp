// The blocking HTTPS client of the sign-in calls.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace orvel::signin {

inline constexpr std::chrono::milliseconds SIGNIN_CONNECT_TIMEOUT = std::chrono::seconds{4};
// Allowed until the answer's head has arrived (connection included), and again, counted afresh,
// for reading its body.
inline constexpr std::chrono::milliseconds SIGNIN_REQUEST_TIMEOUT = std::chrono::seconds{8};
inline constexpr char SIGNIN_USER_AGENT[] = "OrvelDesktop-Signin/0.1.0";

struct HttpHeader {
  std::string name;
  std::string value;
  // Never logged, and wiped from the request's memory once the exchange is over.
  bool sensitive = false;
};

enum class SendError {
  BadRequest,  // the request could not be formed (a header byte no value may hold, a bad address)
  NoAnswer,    // no connection, TLS failure, time-out or connection lost before the answer's head
};

enum class BodyError {
  TimedOut,  // the body did not end within the request time-out
  Broken,    // the transfer failed (connection lost, body shorter than announced, ...)
};

class HttpClient;

// An answer whose head has arrived; its body is read on request. Dropping it unread closes the
// exchange. While it lives, other requests on the same client wait for it.
class HttpAnswer {
 public:
  struct Transfer;

  explicit HttpAnswer(std::unique_ptr<Transfer> transfer);
  HttpAnswer(HttpAnswer&&) noexcept;
  HttpAnswer& operator=(HttpAnswer&&) noexcept;
  ~HttpAnswer();

  [[nodiscard]] int status() const;
  // Reads the body to its end within the client's request time-out, counted from this call.
  [[nodiscard]] std::expected<std::string, BodyError> read_body() &&;

 private:
  std::unique_ptr<Transfer> transfer_;
};

// A shared handle: copies share one connection pool. Usable from any thread; requests on one
// client run one at a time.
class HttpClient {
 public:
  struct Impl;

  explicit HttpClient(std::shared_ptr<Impl> impl);

  // POSTs `json_body` with "content-type: application/json" and waits for the answer's head.
  [[nodiscard]] std::expected<HttpAnswer, SendError> post_json(
      const std::string& url, const std::vector<HttpHeader>& headers,
      const std::string& json_body) const;

 private:
  std::shared_ptr<Impl> impl_;
};

// Connect time-out, user agent and request time-out as above; when such a client cannot be
// built, one with the library's defaults alone (a 30 s request time-out, no user agent). Stops
// the process when even that fails. Redirects are followed up to ten times, on https only; the
// system's proxy settings and trust store apply. The HTTPS stack is loaded and the client built
// by its first request: a client that sends nothing costs nothing.
[[nodiscard]] HttpClient signin_http_client();

}  // namespace orvel::signin
