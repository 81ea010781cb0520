/*
 * Sends JSON by POST through libcurl's multi interface and returns an answer as soon as its final
 * head is in; read_body fetches the rest later. post_json takes the client's mutex and fills a
 * Transfer, which drive() runs while the callbacks gather status and body. The HttpAnswer owns
 * that Transfer and with it the mutex, so another request on the same client waits until the
 * answer is read or destroyed. A thread must therefore let go of one answer before it sends again,
 * and the thread that got the answer must be the one to do so.
 */
#include "orvel/signin/http_client.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "curl_api.hpp"
#include "http_request_rules.hpp"
#include "orvel/platform/error_line.hpp"

namespace orvel::signin {

namespace {

using Clock = std::chrono::steady_clock;

struct HttpClientSettings {
  std::optional<std::chrono::milliseconds> connect_timeout;  // none: the library's own
  std::chrono::milliseconds request_timeout = std::chrono::seconds{30};
  std::optional<std::string> user_agent;  // none: no user-agent header
};

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view trim_blanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The volatile access keeps the compiler from dropping writes to memory that is about to be freed.
// It stops at the first NUL, the end of a list entry's text.
void wipe(char* text) {
  for (volatile char* p = text; *p != '\0'; ++p) *p = '\0';
}

// libcurl's handles for a client, made with `settings`; nothing when they cannot be.
struct CurlClient {
  HttpClientSettings settings;
  CurlEasy prototype;  // carries the settings; duplicated for every request
  CurlMulti multi;     // keeps the connection pool between requests
};

std::optional<CurlClient> build_curl_client(const HttpClientSettings& settings);

// The sign-in settings' handles, else the library's defaults'; the process stops when neither
// can be made.
CurlClient build_signin_curl_client(const HttpClientSettings& settings) {
  if (auto client = build_curl_client(settings)) return *std::move(client);
  // This try drops only the connect time-out and the user agent, and allows 30 seconds per phase.
  // The fixed options in build_curl_client are the same, so it cannot help when libcurl failed to
  // load.
  if (auto client = build_curl_client(HttpClientSettings{})) return *std::move(client);
  platform::write_error_line("the sign-in HTTP client cannot be built");
  std::abort();
}

}  // namespace

struct HttpClient::Impl {
  HttpClientSettings settings;  // asked for; `curl` holds the ones in force
  std::mutex turn;
  // Made by the first request, so a client that sends nothing loads no HTTPS stack.
  std::optional<CurlClient> curl;

  // With `turn` held.
  CurlClient& handles() {
    if (!curl) curl = build_signin_curl_client(settings);
    return *curl;
  }
};

// Lives on the heap, because libcurl keeps raw pointers to it. `client` keeps the Impl alive even
// if the HttpClient goes first, and is declared before `turn` so that the mutex is unlocked before
// the Impl holding it can be destroyed.
struct HttpAnswer::Transfer {
  std::shared_ptr<HttpClient::Impl> client;
  std::unique_lock<std::mutex> turn;
  std::string request_body;  // read by libcurl during the exchange
  CurlSlist headers;
  std::vector<bool> sensitive;  // per entry of `headers`
  CurlEasy easy;
  bool attached = false;

  std::string received;
  int block_status = 0;  // the answer being received; redirects and 1xx answers come first
  bool block_location = false;
  int status = 0;
  bool head_done = false;
  bool done = false;
  CURLcode result = CURLE_OK;

  // The order matters: the easy handle leaves the multi handle before it is cleaned up, and is
  // gone before the header texts it points to are wiped and freed. `turn` is still held here, as
  // members are destroyed after this body.
  ~Transfer() {
    if (attached) curl_api()->multi_remove_handle(client->curl->multi.get(), easy.get());
    easy.reset();
    std::size_t i = 0;
    for (curl_slist* node = headers.get(); node != nullptr; node = node->next, ++i) {
      if (i < sensitive.size() && sensitive[i]) wipe(node->data);
    }
  }

  void on_header_line(std::string_view line) {
    if (head_done) return;  // trailers
    if (line.starts_with("HTTP/")) {
      block_status = 0;
      block_location = false;
      const auto space = line.find(' ');
      // "HTTP/1.1 200 OK" has its space at 8, so the characters at 9 to 11 build 2, 20, 200. A
      // malformed code leaves 0, and the blank line that ends the block then does not count as the
      // final head.
      if (space != std::string_view::npos && line.size() >= space + 4) {
        for (char c : line.substr(space + 1, 3)) {
          if (c < '0' || c > '9') {
            block_status = 0;
            break;
          }
          block_status = block_status * 10 + (c - '0');
        }
      }
      return;
    }
    if (trim_blanks(line).empty()) {
      // libcurl follows a 3xx answer that names a location; the next answer's head is the one.
      const bool followed = block_status >= 300 && block_status < 400 && block_location;
      // A 100, or a 302 with a location, leaves head_done false and the next block is awaited; a
      // 304 without a location is final.
      if (block_status >= 200 && !followed) {
        status = block_status;
        head_done = true;
      }
      return;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && equals_ascii_nocase(line.substr(0, colon), "location") &&
        !trim_blanks(line.substr(colon + 1)).empty()) {
      block_location = true;
    }
  }

  static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Transfer*>(self)->on_header_line({data, size * count});
    // Returning fewer bytes than were given would make libcurl abort the transfer.
    return size * count;
  }

  static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Transfer*>(self)->received.append(data, size * count);
    return size * count;
  }

  // Runs the exchange until `reached()` holds or the transfer ends; false when the deadline
  // passes first.
  template <class Reached>
  bool drive(Clock::time_point deadline, Reached reached) {
    const CurlApi& curl = *curl_api();
    CURLM* multi = client->curl->multi.get();
    for (;;) {
      int running = 0;
      if (curl.multi_perform(multi, &running) != CURLM_OK) {
        done = true;
        result = CURLE_FAILED_INIT;
      }
      int queued = 0;
      while (CURLMsg* msg = curl.multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy.get()) {
          done = true;
          result = msg->data.result;
        }
      }
      // `done` stays set between calls: when a short answer finished during post_json, read_body's
      // drive returns here at once with the stored result. The test comes before the deadline's,
      // so work that has just finished still counts.
      if (done || reached()) return true;
      const auto now = Clock::now();
      if (now >= deadline) return false;
      // Rounded up, as 0.4 ms cut to 0 would make the loop spin until the deadline; multi_poll
      // returns earlier when a socket is ready.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      curl.multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(left, INT_MAX)),
                      nullptr);
    }
  }
};

HttpAnswer::HttpAnswer(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
HttpAnswer::HttpAnswer(HttpAnswer&&) noexcept = default;
HttpAnswer& HttpAnswer::operator=(HttpAnswer&&) noexcept = default;
HttpAnswer::~HttpAnswer() = default;

// Must be called before read_body, which moves the Transfer out. post_json makes an answer only
// after head_done, so the value is 200 or more, and 4xx and 5xx come through as answers too.
int HttpAnswer::status() const {
  return transfer_->status;
}

std::expected<std::string, BodyError> HttpAnswer::read_body() && {
  auto transfer = std::move(transfer_);
  // A fresh time-out from this call, not the rest of post_json's: with 30 seconds, head and body
  // may take 30 each.
  const auto deadline = Clock::now() + transfer->client->curl->settings.request_timeout;
  if (!transfer->drive(deadline, [] { return false; })) return std::unexpected(BodyError::TimedOut);
  if (transfer->result != CURLE_OK) return std::unexpected(BodyError::Broken);
  return std::move(transfer->received);
}

HttpClient::HttpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::expected<HttpAnswer, SendError> HttpClient::post_json(const std::string& url,
                                                           const std::vector<HttpHeader>& headers,
                                                           const std::string& json_body) const {
  for (const auto& header : headers) {
    if (!header_value_allowed(header.value)) return std::unexpected(SendError::BadRequest);
  }
  auto t = std::make_unique<HttpAnswer::Transfer>();
  t->client = impl_;
  t->turn = std::unique_lock(impl_->turn);
  const auto start = Clock::now();
  const CurlClient& handles = impl_->handles();
  const CurlApi& curl = *curl_api();
  t->request_body = json_body;

  const auto add_header = [&t, &curl](const std::string& line, bool sensitive) {
    // slist_append returns the head of the list, which after the first entry is the pointer
    // already owned. It is released before the reset, which would otherwise free the list just
    // extended. On failure the old list stays owned.
    curl_slist* list = curl.slist_append(t->headers.get(), line.c_str());
    if (list == nullptr) return false;
    (void)t->headers.release();
    t->headers.reset(list);
    t->sensitive.push_back(sensitive);
    return true;
  };
  // An empty "Expect:" keeps libcurl from waiting for a 100 answer before larger bodies.
  bool formed = add_header("content-type: application/json", false) && add_header("Expect:", false);
  for (const auto& header : headers) {
    // "name;" is libcurl's form for a header with an empty value.
    const auto line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    formed = formed && add_header(line, header.sensitive);
  }
  t->easy.reset(formed ? curl.easy_duphandle(handles.prototype.get()) : nullptr);
  if (!t->easy) return std::unexpected(SendError::BadRequest);

  CURL* easy = t->easy.get();
  // libcurl copies the URL but only borrows the body, the header list and the callback pointer,
  // which the Transfer keeps at fixed addresses even when the HttpAnswer is moved. The explicit
  // size lets a body contain NUL bytes.
  formed = curl.easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_POSTFIELDS, t->request_body.data()) == CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                            static_cast<curl_off_t>(t->request_body.size())) == CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers.get()) == CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpAnswer::Transfer::header_callback) ==
               CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_HEADERDATA, t.get()) == CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpAnswer::Transfer::write_callback) ==
               CURLE_OK &&
           curl.easy_setopt(easy, CURLOPT_WRITEDATA, t.get()) == CURLE_OK;
  if (!formed) return std::unexpected(SendError::BadRequest);
  if (curl.multi_add_handle(handles.multi.get(), easy) != CURLM_OK) {
    return std::unexpected(SendError::NoAnswer);
  }
  t->attached = true;

  const auto deadline = start + handles.settings.request_timeout;
  // drive() is also true when the transfer ended without a final head, as after a failed
  // connection or more than 10 redirects, hence the second test.
  if (!t->drive(deadline, [&t] { return t->head_done; }) || !t->head_done) {
    return std::unexpected(SendError::NoAnswer);
  }
  return HttpAnswer(std::move(t));
}

namespace {

std::optional<CurlClient> build_curl_client(const HttpClientSettings& settings) {
  const CurlApi* curl = curl_api();
  if (curl == nullptr) return std::nullopt;
  CurlClient client{settings, CurlEasy(curl->easy_init()), CurlMulti(curl->multi_init())};
  if (!client.prototype || !client.multi) return std::nullopt;

  // Without CURLOPT_SUPPRESS_CONNECT_HEADERS a proxy's 200 to CONNECT would pass for the server's
  // head in on_header_line.
  CURL* easy = client.prototype.get();
  // easy_setopt is variadic and cannot convert its value, so numbers must arrive as long: hence 1L
  // and the cast below.
  const auto set = [&](CURLoption option, auto value) {
    return curl->easy_setopt(easy, option, value) == CURLE_OK;
  };
  // Credentials travel in the requests: never let a redirect take them off https.
  bool built = set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_PROTOCOLS_STR, "https") &&
               set(CURLOPT_REDIR_PROTOCOLS_STR, "https") && set(CURLOPT_FOLLOWLOCATION, 1L) &&
               set(CURLOPT_MAXREDIRS, 10L) && set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (built && settings.connect_timeout) {
    built = set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout->count()));
  }
  if (built && settings.user_agent) built = set(CURLOPT_USERAGENT, settings.user_agent->c_str());
  if (!built) return std::nullopt;
  return client;
}

}  // namespace

HttpClient signin_http_client() {
  auto impl = std::make_shared<HttpClient::Impl>();
  impl->settings = {SIGNIN_CONNECT_TIMEOUT, SIGNIN_REQUEST_TIMEOUT, std::string(SIGNIN_USER_AGENT)};
  return HttpClient(std::move(impl));
}

}  // namespace orvel::signin
