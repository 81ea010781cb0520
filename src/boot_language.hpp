// The language the installer ran in, as it recorded it in the registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::shell {

// Asks `reg query HKCU\Software\<publisher>\<product> /v "Installer Language"` for each
// publisher candidate (the configured publisher, then the second dot-separated segment of
// `identifier`) until one answers with a number; its primary language gives "fa", "en" or "ar",
// anything else "". "" too when no candidate answers (as on a system without `reg`).
[[nodiscard]] std::string boot_language(const std::optional<std::string>& publisher,
                                        std::string_view identifier,
                                        const std::optional<std::string>& product_name);

}  // namespace orvel::shell
