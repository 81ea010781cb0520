#include "command_line.hpp"

#include "wide.hpp"

namespace orvel::platform::win32 {

void append_quoted_argument(std::wstring& line, std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line.append(arg);
    return;
  }
  line.push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they are literal.
    if (c == L'"')
      line.append(backslashes * 2 + 1, L'\\');
    else
      line.append(backslashes, L'\\');
    backslashes = 0;
    line.push_back(c);
  }
  // Before the closing quote they are doubled too.
  line.append(backslashes * 2, L'\\');
  line.push_back(L'"');
}

std::optional<std::wstring> build_command_line(std::string_view program,
                                               const std::vector<std::string>& args) {
  if (program.find('\0') != std::string_view::npos) return std::nullopt;
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) return std::nullopt;
  }
  // The program's name is split by another rule: quotes only, no backslash escapes, and it can
  // hold no quote itself.
  const std::wstring name = to_wide(program);
  if (name.empty() || name.find(L'"') != std::wstring::npos) return std::nullopt;
  std::wstring line;
  if (name.find_first_of(L" \t") != std::wstring::npos) {
    line = L"\"" + name + L"\"";
  } else {
    line = name;
  }
  for (const std::string& arg : args) {
    line.push_back(L' ');
    append_quoted_argument(line, to_wide(arg));
  }
  return line;
}

}  // namespace orvel::platform::win32
