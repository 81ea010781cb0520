#include "orvel/platform/ui_language.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "orvel/platform/env.hpp"

namespace orvel::platform {
namespace {

// Language code -> the Windows identifier of its main country form.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 48> LANGIDS{{
    {"ar", 0x0401}, {"bg", 0x0402}, {"ca", 0x0403}, {"cs", 0x0405},  {"da", 0x0406}, {"de", 0x0407},
    {"el", 0x0408}, {"en", 0x0409}, {"fi", 0x040B}, {"fr", 0x040C},  {"he", 0x040D}, {"hu", 0x040E},
    {"is", 0x040F}, {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412},  {"nl", 0x0413}, {"nb", 0x0414},
    {"no", 0x0414}, {"pl", 0x0415}, {"pt", 0x0416}, {"ro", 0x0418},  {"ru", 0x0419}, {"hr", 0x041A},
    {"sk", 0x041B}, {"sq", 0x041C}, {"sv", 0x041D}, {"th", 0x041E},  {"tr", 0x041F}, {"ur", 0x0420},
    {"id", 0x0421}, {"uk", 0x0422}, {"be", 0x0423}, {"sl", 0x0424},  {"tg", 0x0428}, {"fa", 0x0429},
    {"vi", 0x042A}, {"hy", 0x042B}, {"az", 0x042C}, {"ka", 0x0437},  {"hi", 0x0439}, {"kk", 0x043F},
    {"uz", 0x0443}, {"ps", 0x0463}, {"ku", 0x0492}, {"ckb", 0x0492}, {"zh", 0x0804}, {"es", 0x0C0A},
}};

// "fa_IR.UTF-8@euro" -> "fa"
std::string_view language_part(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

bool is_c_locale(std::string_view locale) {
  const std::string_view language = language_part(locale);
  return language.empty() || language == "C" || language == "POSIX";
}

std::string first_set(std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    EnvValue v = env_get(name);
    if (v.presence != EnvPresence::Absent && !v.value.empty()) return std::move(v.value);
  }
  return {};
}

}  // namespace

std::uint16_t langid_from_locale(std::string_view locale) {
  const std::string_view language = language_part(locale);
  const auto it = std::find_if(LANGIDS.begin(), LANGIDS.end(),
                               [&](const auto& entry) { return entry.first == language; });
  return it != LANGIDS.end() ? it->second : 0;
}

std::uint16_t user_ui_language() {
  // As gettext does: LANGUAGE (its first entry) counts only when the message locale is not C.
  const std::string locale = first_set({"LC_ALL", "LC_MESSAGES", "LANG"});
  if (!is_c_locale(locale)) {
    const std::string language = first_set({"LANGUAGE"});
    const std::string_view first = std::string_view(language).substr(0, language.find(':'));
    if (!first.empty()) return langid_from_locale(first);
  }
  return langid_from_locale(locale);
}

}  // namespace orvel::platform
