// The application's configuration and package facts.
#pragma once

#include "deskview/context.hpp"

namespace orvel::config {

[[nodiscard]] deskview::AppSettings make_app_settings();
// The name is a copy of the settings' product name; the version is parsed from its text.
[[nodiscard]] deskview::PackageRecord make_package_record(const deskview::AppSettings& settings);

}  // namespace orvel::config
