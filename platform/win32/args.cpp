#include "orvel/platform/args.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "wide.hpp"

namespace orvel::platform {

// argc and argv are the C run time's narrow copy; the wide command line is the original.
std::expected<std::vector<std::string>, ArgumentError> argument_list(int, char**) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> argv(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
  if (!argv) {
    return std::unexpected(ArgumentError{
        0, "the command line cannot be read: " + win32::error_text(::GetLastError())});
  }
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto arg = win32::to_utf8(argv.get()[i]);
    if (!arg) {
      return std::unexpected(ArgumentError{
          static_cast<std::size_t>(i),
          "argument " + std::to_string(i) + " is not valid Unicode (it holds a lone surrogate)"});
    }
    args.push_back(std::move(*arg));
  }
  return args;
}

}  // namespace orvel::platform
