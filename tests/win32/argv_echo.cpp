// A child for the process tests: prints its arguments as the C run time split them, then as the
// platform layer reads them, each as hexadecimal UTF-8 on a line of its own.
#include <cstdio>
#include <string>

#include "orvel/platform/args.hpp"
#include "win32_test_support.hpp"

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i)
    std::printf("crt %s\n", orvel::test::hex(orvel::test::narrow(argv[i])).c_str());
  auto ours = orvel::platform::argument_list(0, nullptr);
  if (!ours) {
    std::printf("error %zu %s\n", ours.error().index, ours.error().message.c_str());
    return 3;
  }
  for (std::size_t i = 1; i < ours->size(); ++i)
    std::printf("ours %s\n", orvel::test::hex((*ours)[i]).c_str());
  // Something on standard error too, so capture of both streams can be checked.
  std::fprintf(stderr, "argc %d\n", argc);
  return argc - 1;
}
