#include "orvel/platform/temp_dir.hpp"

#include "orvel/platform/env.hpp"

namespace orvel::platform {

std::filesystem::path system_temp_dir() {
  // POSIX paths are bytes, so a value that is not UTF-8 still names a directory.
  EnvValue tmpdir = env_get("TMPDIR");
  if (tmpdir.presence != EnvPresence::Absent && !tmpdir.value.empty()) return tmpdir.value;
  return "/tmp";
}

}  // namespace orvel::platform
