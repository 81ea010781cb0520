#include "orvel/platform/program_part.hpp"

#include "orvel/platform/error_line.hpp"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvel::platform {

namespace {

[[noreturn]] void stop(const char* file_name, const char* why) {
  // No std::string: the entry links the C library alone.
  char line[PATH_MAX + 256];
  std::snprintf(line, sizeof line, "unable to load %s: %s", file_name, why);
  write_error_line(line);
  std::exit(EXIT_FAILURE);
}

}  // namespace

void run_program_part(const char* file_name, const char* installed_dir, int argc, char** argv) {
  char folder[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", folder, sizeof folder - 1);
  if (length <= 0) stop(file_name, std::strerror(errno));
  folder[length] = '\0';
  if (char* slash = std::strrchr(folder, '/')) *slash = '\0';

  char path[PATH_MAX];
  const int beside = std::snprintf(path, sizeof path, "%s/%s", folder, file_name);
  if (beside < 0 || beside >= static_cast<int>(sizeof path)) stop(file_name, "path too long");
  if (::access(path, F_OK) != 0) {
    const int installed =
        std::snprintf(path, sizeof path, "%s/%s/%s", folder, installed_dir, file_name);
    if (installed < 0 || installed >= static_cast<int>(sizeof path)) {
      stop(file_name, "path too long");
    }
  }
  // Global, as the program's own libraries would be: toolkit code looks symbols up in the
  // program's scope.
  void* part = ::dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
  if (part == nullptr) stop(file_name, ::dlerror());
  auto* entry = reinterpret_cast<ProgramPartEntry*>(::dlsym(part, PROGRAM_PART_ENTRY));
  if (entry == nullptr) stop(file_name, "no entry");
  entry(argc, argv);
  std::abort();  // an entry ends the process itself
}

}  // namespace orvel::platform
