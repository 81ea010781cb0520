// The set-up step: the application state and the main window.
#pragma once

#include <expected>
#include <string>

#include "deskview/app.hpp"
#include "deskview/error.hpp"

namespace orvel::shell {

struct SetupCapture {
  std::string product_title;
  const std::string& start_address;  // lives for the whole process
};

// Run once by the framework on the main thread before any window exists. Fails only when the
// main window cannot be created.
[[nodiscard]] std::expected<void, deskview::Error> setup_app(SetupCapture capture,
                                                             deskview::App& app);

// Whether `address` begins with the bytes "http" (lower case, unparsed).
[[nodiscard]] bool starts_with_http(std::string_view address);

}  // namespace orvel::shell
