// The sign-in HTTP client on WinHTTP, in its asynchronous mode: WinHTTP's own worker carries the
// exchange while the caller waits on it with the two deadlines, and a deadline that passes closes
// the request.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "http_request_rules.hpp"
#include "orvel/platform/url.hpp"
#include "orvel/signin/http_client.hpp"

namespace orvel::signin {

namespace {

using Clock = std::chrono::steady_clock;

struct HttpClientSettings {
  std::optional<std::chrono::milliseconds> connect_timeout;  // none: WinHTTP's own
  std::chrono::milliseconds request_timeout = std::chrono::seconds{30};
  std::optional<std::string> user_agent;  // none: no user-agent header
};

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  }
  return out;
}

void wipe(std::wstring& text) {
  for (volatile wchar_t* p = text.data(); p != text.data() + text.size(); ++p) *p = L'\0';
}

struct InternetCloser {
  void operator()(HINTERNET h) const { ::WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// What the status callback and the waiting caller share.
struct Exchange {
  std::mutex lock;
  std::condition_variable changed;
  std::string request_body;
  bool sending = false;  // connected, TLS included: the request is going out
  bool head = false;
  bool read_done = false;
  DWORD read_bytes = 0;
  bool failed = false;
  char buffer[16384];
  // Two owners once the callback is set: the caller, and WinHTTP until the handle is closed.
  std::atomic<int> owners{2};

  // True for the last owner, who frees the exchange.
  bool release() { return owners.fetch_sub(1) == 1; }

  void update(auto change) {
    {
      const std::lock_guard guard(lock);
      change();
    }
    changed.notify_all();
  }

  // Waits until `ready()` or `failed` holds; false when the deadline passes first.
  template <class Ready>
  bool wait_until(Clock::time_point deadline, Ready ready) {
    std::unique_lock guard(lock);
    return changed.wait_until(guard, deadline, [&] { return ready() || failed; });
  }
};

void CALLBACK on_status(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID info,
                        DWORD length) {
  auto* ex = reinterpret_cast<Exchange*>(context);
  if (ex == nullptr) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
      ex->update([ex] { ex->sending = true; });
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (!::WinHttpReceiveResponse(request, nullptr)) ex->update([ex] { ex->failed = true; });
      break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      ex->update([ex] { ex->head = true; });
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      ex->update([ex, length] {
        ex->read_done = true;
        ex->read_bytes = length;
      });
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      ex->update([ex] { ex->failed = true; });
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      // The last call back for this request: a caller that gave up at a deadline is gone.
      if (ex->release()) delete ex;
      return;
    default:
      break;
  }
  (void)info;
}

}  // namespace

struct HttpClient::Impl {
  HttpClientSettings settings;
  Internet session;
  std::mutex turn;
};

struct HttpAnswer::Transfer {
  std::shared_ptr<HttpClient::Impl> client;
  std::unique_lock<std::mutex> turn;
  Internet connection;
  HINTERNET request = nullptr;
  Exchange* exchange = nullptr;
  bool calls_back = false;  // the status callback is set on the request
  int status = 0;

  ~Transfer() {
    if (request != nullptr) ::WinHttpCloseHandle(request);
    // Without the callback WinHTTP never holds the exchange; with it, the last of the two lets go.
    if (!calls_back || exchange->release()) delete exchange;
  }
};

HttpAnswer::HttpAnswer(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
HttpAnswer::HttpAnswer(HttpAnswer&&) noexcept = default;
HttpAnswer& HttpAnswer::operator=(HttpAnswer&&) noexcept = default;
HttpAnswer::~HttpAnswer() = default;

int HttpAnswer::status() const {
  return transfer_->status;
}

namespace {

// Reads the answer's body to its end by `deadline`.
std::expected<std::string, BodyError> read_to_end(HttpAnswer::Transfer& t,
                                                  Clock::time_point deadline) {
  Exchange& ex = *t.exchange;
  std::string body;
  for (;;) {
    ex.update([&ex] { ex.read_done = false; });
    if (!::WinHttpReadData(t.request, ex.buffer, sizeof ex.buffer, nullptr)) {
      return std::unexpected(BodyError::Broken);
    }
    if (!ex.wait_until(deadline, [&ex] { return ex.read_done; })) {
      return std::unexpected(BodyError::TimedOut);
    }
    const std::lock_guard guard(ex.lock);
    if (ex.failed) return std::unexpected(BodyError::Broken);
    if (ex.read_bytes == 0) return body;
    body.append(ex.buffer, ex.read_bytes);
  }
}

}  // namespace

std::expected<std::string, BodyError> HttpAnswer::read_body() && {
  auto transfer = std::move(transfer_);
  return read_to_end(*transfer, Clock::now() + transfer->client->settings.request_timeout);
}

HttpClient::HttpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {

constexpr int MAX_REDIRECTS = 10;

struct Hop {
  std::string url;
  const wchar_t* method = L"POST";
  bool with_body = true;
  bool with_sensitive = true;  // credentials go to the first host only
};

// Opens one request of the exchange on `t`, sends it and waits for its head. The connect
// time-out of the client bounds the connection (TLS included), `deadline` the head.
std::expected<void, SendError> send_hop(HttpAnswer::Transfer& t, const HttpClientSettings& settings,
                                        HINTERNET session, const Hop& hop,
                                        const std::vector<HttpHeader>& headers,
                                        const std::string& body, Clock::time_point deadline) {
  const std::wstring address = widen(hop.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  // Credentials travel in the requests: https only, redirects included.
  if (!::WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts) ||
      parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::unexpected(SendError::NoAnswer);
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  const auto start = Clock::now();
  t.exchange = new Exchange;
  t.exchange->request_body = hop.with_body ? body : std::string();
  t.connection.reset(::WinHttpConnect(session, host.c_str(), parts.nPort, 0));
  if (!t.connection) return std::unexpected(SendError::NoAnswer);
  const wchar_t* any_type[] = {L"*/*", nullptr};
  t.request = ::WinHttpOpenRequest(t.connection.get(), hop.method, path.c_str(), nullptr,
                                   WINHTTP_NO_REFERER, any_type, WINHTTP_FLAG_SECURE);
  if (t.request == nullptr) return std::unexpected(SendError::NoAnswer);
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(t.exchange);
  if (!::WinHttpSetOption(t.request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
      ::WinHttpSetStatusCallback(t.request, on_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                     WINHTTP_CALLBACK_FLAG_HANDLES |
                                     WINHTTP_CALLBACK_FLAG_SEND_REQUEST,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    return std::unexpected(SendError::NoAnswer);
  }
  t.calls_back = true;
  // Redirects are followed here, where their scheme and hop count are checked.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  if (!::WinHttpSetOption(t.request, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                          sizeof no_redirects)) {
    return std::unexpected(SendError::NoAnswer);
  }

  std::wstring header_block;
  if (hop.with_body) header_block = L"content-type: application/json\r\n";
  for (const auto& header : headers) {
    if (header.sensitive && !hop.with_sensitive) continue;
    header_block += widen(header.name) + L": " + widen(header.value) + L"\r\n";
  }
  std::string& sent_body = t.exchange->request_body;
  const auto size = static_cast<DWORD>(sent_body.size());
  const BOOL sent = ::WinHttpSendRequest(
      t.request, header_block.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : header_block.c_str(),
      static_cast<DWORD>(header_block.size()), size > 0 ? sent_body.data() : nullptr, size, size,
      context);
  wipe(header_block);  // it may carry a credential
  if (!sent) return std::unexpected(SendError::NoAnswer);

  Exchange& ex = *t.exchange;
  // WinHTTP's own connect time-out ends with the TCP connect; the TLS handshake counts too.
  if (settings.connect_timeout &&
      !ex.wait_until(std::min(deadline, start + *settings.connect_timeout),
                     [&ex] { return ex.sending || ex.head; })) {
    return std::unexpected(SendError::NoAnswer);
  }
  if (!ex.wait_until(deadline, [&ex] { return ex.head; }))
    return std::unexpected(SendError::NoAnswer);
  {
    const std::lock_guard guard(ex.lock);
    if (ex.failed || !ex.head) return std::unexpected(SendError::NoAnswer);
  }
  DWORD status = 0, status_size = sizeof status;
  if (!::WinHttpQueryHeaders(t.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::unexpected(SendError::NoAnswer);
  }
  t.status = static_cast<int>(status);
  return {};
}

// The address a redirect answer names, resolved against the request's own; nothing when the
// answer is no redirect to follow.
std::optional<std::string> redirect_target(const HttpAnswer::Transfer& t, const std::string& from) {
  if (t.status != 301 && t.status != 302 && t.status != 303 && t.status != 307 && t.status != 308) {
    return std::nullopt;
  }
  wchar_t location[4096];
  DWORD size = sizeof location;
  if (!::WinHttpQueryHeaders(t.request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                             location, &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  const std::wstring_view text(location, size / sizeof(wchar_t));
  std::string narrow(
      static_cast<std::size_t>(::WideCharToMultiByte(
          CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr)),
      '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
  const auto base = platform::parse_url(from);
  if (!base) return std::nullopt;
  const auto target = platform::parse_url(narrow, &*base);
  if (!target) return std::nullopt;
  return target->href();
}

}  // namespace

std::expected<HttpAnswer, SendError> HttpClient::post_json(const std::string& url,
                                                           const std::vector<HttpHeader>& headers,
                                                           const std::string& json_body) const {
  for (const auto& header : headers) {
    if (!header_value_allowed(header.value)) return std::unexpected(SendError::BadRequest);
  }
  const auto first = platform::parse_url(url);
  if (!first || first->scheme() != "https") return std::unexpected(SendError::BadRequest);

  std::unique_lock turn(impl_->turn);
  // One deadline for the head, however many redirects lead to it.
  const auto deadline = Clock::now() + impl_->settings.request_timeout;
  Hop hop{url};
  for (int redirects = 0;; ++redirects) {
    auto t = std::make_unique<HttpAnswer::Transfer>();
    t->client = impl_;
    if (auto sent =
            send_hop(*t, impl_->settings, impl_->session.get(), hop, headers, json_body, deadline);
        !sent) {
      return std::unexpected(sent.error());
    }
    auto next = redirect_target(*t, hop.url);
    if (!next) {
      t->turn = std::move(turn);
      return HttpAnswer(std::move(t));
    }
    if (redirects == MAX_REDIRECTS) return std::unexpected(SendError::NoAnswer);
    // Read to its end, the answer leaves its connection free for the next request.
    if (!read_to_end(*t, deadline)) return std::unexpected(SendError::NoAnswer);
    // After 301, 302 and 303 a POST goes on as a GET without its body, as browsers do.
    if (t->status != 307 && t->status != 308) {
      hop.method = L"GET";
      hop.with_body = false;
    }
    const auto to = platform::parse_url(*next);
    hop.with_sensitive = hop.with_sensitive && to && to->host() == first->host();
    hop.url = std::move(*next);
  }
}

namespace {

// Nothing when the client cannot be built with these settings.
std::optional<HttpClient> build_http_client(const HttpClientSettings& settings) {
  auto impl = std::make_shared<HttpClient::Impl>();
  impl->settings = settings;
  const std::wstring agent = settings.user_agent ? widen(*settings.user_agent) : std::wstring();
  const wchar_t* agent_text = settings.user_agent ? agent.c_str() : nullptr;
  // The system's proxy settings; systems before 8.1 know only the older form.
  impl->session.reset(::WinHttpOpen(agent_text, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                    WINHTTP_FLAG_ASYNC));
  if (!impl->session) {
    impl->session.reset(::WinHttpOpen(agent_text, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                      WINHTTP_FLAG_ASYNC));
  }
  if (!impl->session) return std::nullopt;
  if (settings.connect_timeout) {
    const int connect = static_cast<int>(settings.connect_timeout->count());
    const int request = static_cast<int>(settings.request_timeout.count());
    // Name resolution and the TCP connect each within the connect time-out; the request
    // deadlines above bound the rest.
    if (!::WinHttpSetTimeouts(impl->session.get(), connect, connect, request, request)) {
      return std::nullopt;
    }
  }
  return HttpClient(std::move(impl));
}

}  // namespace

HttpClient signin_http_client() {
  const HttpClientSettings signin{SIGNIN_CONNECT_TIMEOUT, SIGNIN_REQUEST_TIMEOUT,
                                  std::string(SIGNIN_USER_AGENT)};
  if (auto client = build_http_client(signin)) return *std::move(client);
  if (auto client = build_http_client(HttpClientSettings{})) return *std::move(client);
  std::fputs("the sign-in HTTP client cannot be built\n", stderr);
  std::abort();
}

}  // namespace orvel::signin
