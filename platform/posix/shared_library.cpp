#include "orvel/platform/shared_library.hpp"

#include <dlfcn.h>

namespace orvel::platform {

struct SharedLibrary::Handle {
  void* library;
  ~Handle() { dlclose(library); }
};

std::expected<SharedLibrary, std::string> SharedLibrary::open(const std::filesystem::path& file) {
  // Lazy binding: a library is resolved as far as it is used. Never unloaded, so functions and
  // data it handed out outlive the handle.
  void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::unexpected(std::string(why != nullptr ? why : "cannot be loaded"));
  }
  return SharedLibrary(std::make_shared<Handle>(library));
}

void* SharedLibrary::symbol(const char* name) const {
  return dlsym(handle_->library, name);
}

}  // namespace orvel::platform
