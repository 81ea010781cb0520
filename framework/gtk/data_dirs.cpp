#include "data_dirs.hpp"

#include "data_seed.hpp"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace deskview::gtk {
namespace {

// More running processes of one application than this share the last directory.
constexpr int max_slots = 32;

std::string slot_name(const std::string& name, int slot) {
  return slot == 1 ? name : name + "-" + std::to_string(slot);
}

}  // namespace

DataDirs claim_data_dirs(const std::string& name) {
  const std::filesystem::path data_base = g_get_user_data_dir();
  const std::filesystem::path cache_base = g_get_user_cache_dir();
  DataDirs dirs;
  for (int slot = 1; slot <= max_slots; ++slot) {
    const std::filesystem::path data = data_base / slot_name(name, slot);
    dirs.data = data.string();
    dirs.cache = (cache_base / slot_name(name, slot)).string();
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    auto lock = orvel::platform::try_lock_exclusive(data);
    if (lock) {
      dirs.lock.emplace(std::move(*lock));
      // Before the engine opens it: a further process starts with the user's data as of now.
      if (slot > 1) seed_data_dir(data_base / name, data);
      return dirs;
    }
    // A file system without locks cannot tell processes apart: use the first directory.
    if (lock.error() != std::errc::resource_unavailable_try_again) {
      dirs.data = (data_base / name).string();
      dirs.cache = (cache_base / name).string();
      return dirs;
    }
  }
  return dirs;
}

}  // namespace deskview::gtk
