// The user's UI language as a Windows language identifier (LANGID).
#pragma once

#include <cstdint>
#include <string_view>

namespace orvel::platform {

// Windows: GetUserDefaultUILanguage. POSIX: the message locale is the first of LC_ALL,
// LC_MESSAGES, LANG that is set and not empty; as with gettext, the first entry of LANGUAGE
// takes its place unless that locale is C or POSIX (or none is set). Mapped by
// `langid_from_locale`.
[[nodiscard]] std::uint16_t user_ui_language();

// "fa_IR.UTF-8" -> 0x0429, "en_US" -> 0x0409, "ar" -> 0x0401, ...; 0 when unknown
// ("C", "POSIX", empty).
[[nodiscard]] std::uint16_t langid_from_locale(std::string_view locale);

}  // namespace orvel::platform
