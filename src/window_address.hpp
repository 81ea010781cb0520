// The address test of the commands that open windows and instances.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "orvel/platform/url.hpp"

namespace orvel::shell {

// The command's reply for each way the test fails.
struct AddressTexts {
  std::string_view no_panel_address;
  std::string_view bad_address;
  std::string_view foreign_host;
};

// `url` parsed, when it is https on the very host of `start_address` (port, credentials, path,
// query and fragment are not compared); otherwise the text for the step that failed.
[[nodiscard]] std::expected<platform::Url, std::string> check_window_address(
    std::string_view start_address, std::string_view url, const AddressTexts& texts);

}  // namespace orvel::shell
