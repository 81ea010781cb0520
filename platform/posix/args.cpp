/*
 * Copies the argument vector into owned strings in order, a null entry as an empty one. The first
 * entry that is not UTF-8 ends the copy, so callers get the complete list or that entry's index.
 */
#include "orvel/platform/args.hpp"

#include "orvel/platform/unicode.hpp"

namespace orvel::platform {

std::expected<std::vector<std::string>, ArgumentError> argument_list(int argc, char** argv) {
  std::vector<std::string> args;
  args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (!is_valid_utf8(arg)) {
      return std::unexpected(ArgumentError{
          static_cast<std::size_t>(i),
          "argument " + std::to_string(i) + " is not valid Unicode (it is not UTF-8)"});
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace orvel::platform
