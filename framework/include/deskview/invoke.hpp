// One page call as the bridge hands it over, and its one-shot answer.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/json.hpp"
#include "deskview/window.hpp"

namespace deskview {

namespace detail {
struct ReplyState;
struct InvokeAccess;
}  // namespace detail

using Bytes = std::vector<std::uint8_t>;
// A JSON argument value (normally an object of named arguments), or raw bytes when the page
// passed a Uint8Array or an ArrayBuffer.
using Payload = std::variant<Json, Bytes>;

// A command's answer: the value that resolves the call, or the text that rejects it.
using TaskResult = std::expected<Json, std::string>;

// Answers a call once: the first resolve or reject counts, later ones are ignored. Any thread.
// A resolver destroyed unanswered sends nothing. An answer for a window that has closed is
// dropped.
class Resolver {
 public:
  Resolver(Resolver&&) noexcept = default;
  Resolver& operator=(Resolver&&) noexcept = default;
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  ~Resolver() = default;

  void resolve(Json value);
  // The page's promise is rejected with this value, normally the error text.
  void reject(Json error);
  [[nodiscard]] bool answered() const;

 private:
  friend struct detail::InvokeAccess;
  explicit Resolver(std::shared_ptr<detail::ReplyState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::ReplyState> state_;
};

class Invoke {
 public:
  Invoke(Invoke&&) noexcept = default;
  Invoke& operator=(Invoke&&) noexcept = default;

  [[nodiscard]] const std::string& command() const { return command_; }
  [[nodiscard]] const Payload& payload() const { return payload_; }
  // The window of the calling web view; empty when the web view is in no window.
  [[nodiscard]] const std::optional<Window>& window() const { return window_; }
  [[nodiscard]] const std::string& webview_label() const { return webview_label_; }
  // The calling page's address when the call arrived, as the engine reports it.
  [[nodiscard]] const std::string& url() const { return url_; }
  [[nodiscard]] const AppHandle& app() const { return app_; }

  [[nodiscard]] Resolver& resolver() { return resolver_; }
  void resolve(Json value) { resolver_.resolve(std::move(value)); }
  void reject(Json error) { resolver_.reject(std::move(error)); }
  void answer(TaskResult result) {
    if (result)
      resolve(std::move(*result));
    else
      reject(std::move(result.error()));
  }

 private:
  friend struct detail::InvokeAccess;
  Invoke(AppHandle app, std::optional<Window> window, std::string webview_label, std::string url,
         std::string command, Payload payload, Resolver resolver)
      : app_(std::move(app)),
        window_(std::move(window)),
        webview_label_(std::move(webview_label)),
        url_(std::move(url)),
        command_(std::move(command)),
        payload_(std::move(payload)),
        resolver_(std::move(resolver)) {}

  AppHandle app_;
  std::optional<Window> window_;
  std::string webview_label_;
  std::string url_;
  std::string command_;
  Payload payload_;
  Resolver resolver_;
};

}  // namespace deskview
