/*
 * Starts a Python server as a child process, learns its port over a pipe and sends it HTTPS
 * requests through one reused curl handle. The constructor returns only after the child has
 * printed its ready line, so a constructed object has the port_ that control() needs for its URLs.
 * A failed start or control call is reported as an exception. The destructor ends the child and
 * waits for it.
 */
#include "standin_server.hpp"

#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orvel::signin::test {

namespace {

// libcurl may deliver one reply in several pieces, so each is appended; a return other than the
// byte count would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

struct StandinServer::Control {
  std::unique_ptr<CURL, void (*)(CURL*)> easy{curl_easy_init(), &curl_easy_cleanup};
};

StandinServer::StandinServer(int port) : control_(std::make_unique<Control>()) {
  if (std::getenv("ORVEL_TEST_PKI") == nullptr) {
    throw std::runtime_error("run the test inside tests/support/sandbox-run");
  }
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  const std::string script = std::string(ORVEL_SOURCE_DIR) + "/tests/e2e/platform/server.py";
  const std::string port_text = std::to_string(port);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // Any address, so that tests can reach it under names its certificate does not carry.
    execlp("python3", "python3", script.c_str(), "--port", port_text.c_str(), "--bind", "0.0.0.0",
           "--quiet", static_cast<char*>(nullptr));
    // Reached only when python3 cannot be started; _exit skips the exit handlers and stdio buffers
    // copied from the test process.
    _exit(127);
  }
  // With this copy left open, fgets below would never see end of file if the child died before its
  // ready line.
  close(out[1]);
  std::unique_ptr<FILE, int (*)(FILE*)> lines(fdopen(out[0], "r"), &fclose);
  char line[128] = {};
  if (!lines || std::fgets(line, sizeof line, lines.get()) == nullptr ||
      std::sscanf(line, "ready %d", &port_) != 1) {
    throw std::runtime_error("the stand-in server did not start");
  }
}

StandinServer::~StandinServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string StandinServer::control(std::string_view method, std::string_view path,
                                   const std::string& body) {
  CURL* easy = control_->easy.get();
  // Clears the last call's options, such as a POST body, but keeps the open connection for reuse.
  curl_easy_reset(easy);
  const std::string url = base_url() + std::string(path);
  std::string reply;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
  if (method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  const CURLcode code = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK || status != 200) {
    throw std::runtime_error("control call " + url + " failed: " + curl_easy_strerror(code));
  }
  return reply;
}

}  // namespace orvel::signin::test
