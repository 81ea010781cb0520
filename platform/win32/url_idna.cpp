// Host names to ASCII with the system's IDNA conversion (IdnToAscii), as a browser on Windows
// would; no ICU at run time.
#include <windows.h>

#include "url_internal.hpp"
#include "wide.hpp"

namespace orvel::platform::url_detail {

bool append_domain_to_ascii(std::string& out, std::string_view domain) {
  const std::size_t start = out.size();
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    // ASCII is only lower-cased; its "xn--" labels are neither decoded nor checked.
    for (char c : domain) out += ascii_lower(c);
    return out.size() > start;
  }
  const std::wstring wide = win32::to_wide(domain);
  const int needed = ::IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  if (needed <= 0) return false;
  std::wstring converted(static_cast<std::size_t>(needed), L'\0');
  const int written =
      ::IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), converted.data(), needed);
  if (written <= 0) return false;
  converted.resize(static_cast<std::size_t>(written));
  for (const wchar_t c : converted) {
    if (c >= 0x80) return false;
    out += ascii_lower(static_cast<char>(c));
  }
  return out.size() > start;
}

}  // namespace orvel::platform::url_detail
