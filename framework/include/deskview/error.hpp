// Framework errors: a small code for callers that branch, and the display text that reaches a
// page unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace deskview {

enum class ErrorCode : std::uint8_t {
  WindowClosed,   // the window or its web view is gone
  LoopGone,       // the event loop has ended (or refused the request)
  LabelInUse,     // a window with that label exists already
  InvalidWindow,  // the window settings cannot be carried out (e.g. an unknown asset)
  Engine,         // the web engine or the toolkit reported a failure
};

class Error {
 public:
  Error(ErrorCode code, std::string text) : code_(code), text_(std::move(text)) {}
  [[nodiscard]] ErrorCode code() const { return code_; }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  ErrorCode code_;
  std::string text_;
};

}  // namespace deskview
