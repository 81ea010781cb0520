#include "orvel/platform/error_line.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

namespace orvel::platform {

void write_error_line(std::string_view line) {
  // Without a console or a redirection the handle is null: the line has nowhere to go.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  std::string text(line);
  text += '\n';
  for (std::size_t at = 0; at < text.size();) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1u << 30));
    if (!WriteFile(err, text.data() + at, want, &written, nullptr) || written == 0) return;
    at += written;
  }
}

}  // namespace orvel::platform
