// Shared libraries loaded at run time: what a start does not use, it does not load.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace orvel::platform {

class SharedLibrary {
 public:
  // Loads `file`: a path, or a bare library name that the system's loader searches for. The
  // library stays in the process when the handle goes, so what it handed out stays valid. The
  // error is the loader's description.
  [[nodiscard]] static std::expected<SharedLibrary, std::string> open(
      const std::filesystem::path& file);

  // The address of the exported function `name`, or null when the library has none.
  template <class F>
  [[nodiscard]] F* function(const char* name) const {
    return reinterpret_cast<F*>(symbol(name));
  }

 private:
  struct Handle;
  explicit SharedLibrary(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  [[nodiscard]] void* symbol(const char* name) const;

  std::shared_ptr<Handle> handle_;
};

}  // namespace orvel::platform
