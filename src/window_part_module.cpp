// The window part as a shared module beside the program, loaded only when a window will open.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "orvel/platform/process.hpp"
#include "orvel/platform/shared_library.hpp"
#include "window_part.hpp"

namespace orvel::shell {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "unable to load the window part: %s\n", message.c_str());
  std::exit(EXIT_FAILURE);
}

// Beside the program in a build tree; in the library folder of an installed one.
fs::path module_file() {
  auto program = platform::own_executable_path();
  if (!program) stop("the program's own path is unknown: " + program.error().message());
  const fs::path here = program->parent_path();
  if (fs::path beside = here / ORVEL_WINDOW_PART_FILE; fs::exists(beside)) return beside;
  return here / ORVEL_WINDOW_PART_INSTALLED_DIR / ORVEL_WINDOW_PART_FILE;
}

}  // namespace

void run_window_part(std::vector<std::string> args) {
  auto library = platform::SharedLibrary::open(module_file());
  if (!library) stop(library.error());
  auto* entry = library->function<WindowPartEntry>(WINDOW_PART_ENTRY);
  if (entry == nullptr) stop(std::string("no entry ") + WINDOW_PART_ENTRY);
  entry(&args);
  std::abort();  // the entry ends the process itself
}

}  // namespace orvel::shell
