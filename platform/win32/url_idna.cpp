// Host names to ASCII with the system's IDNA conversion (IdnToAscii), as a browser on Windows
// would; no ICU at run time.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "url_internal.hpp"
#include "wide.hpp"

namespace orvel::platform::url_detail {

namespace {

using Conversion = int(WINAPI*)(DWORD, LPCWSTR, int, LPWSTR, int);

std::optional<std::wstring> convert(Conversion conversion, const std::wstring& text) {
  const int needed = conversion(0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring converted(static_cast<std::size_t>(needed), L'\0');
  const int written =
      conversion(0, text.data(), static_cast<int>(text.size()), converted.data(), needed);
  if (written <= 0) return std::nullopt;
  converted.resize(static_cast<std::size_t>(written));
  return converted;
}

// The lower-cased ASCII form, or nothing when it holds a non-ASCII character.
std::optional<std::string> lower_ascii(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) {
    if (c >= 0x80) return std::nullopt;
    out += ascii_lower(static_cast<char>(c));
  }
  return out;
}

// IdnToAscii passes "xn--" labels unchecked; IdnToUnicode decodes and checks each one.
bool ace_labels_valid(std::string_view domain) {
  for (std::size_t start = 0; start <= domain.size();) {
    const std::size_t end = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, end - start);
    if (has_ace_label(label)) {
      const auto decoded = convert(::IdnToUnicode, win32::to_wide(label));
      if (!decoded || decoded->empty()) return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

bool append_domain_to_ascii(std::string& out, std::string_view domain) {
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::optional<std::string> result;
  if (ascii) {
    // Only lower-cased, as the full conversion would leave it.
    result.emplace();
    for (char c : domain) *result += ascii_lower(c);
  } else if (const auto converted = convert(::IdnToAscii, win32::to_wide(domain))) {
    result = lower_ascii(*converted);
  }
  if (!result || result->empty() || !ace_labels_valid(*result)) return false;
  out += *result;
  return true;
}

}  // namespace orvel::platform::url_detail
