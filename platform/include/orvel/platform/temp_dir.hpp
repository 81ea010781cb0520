// The system temporary directory.
#pragma once

#include <filesystem>

namespace orvel::platform {

// POSIX: TMPDIR when set and not empty, else "/tmp". Never fails.
[[nodiscard]] std::filesystem::path system_temp_dir();

}  // namespace orvel::platform
