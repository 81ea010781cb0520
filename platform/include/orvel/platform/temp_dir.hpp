// The system temporary directory.
#pragma once

#include <filesystem>

namespace orvel::platform {

// POSIX: TMPDIR when set and not empty, else "/tmp". Windows: GetTempPathW, without its
// trailing separator. Never fails.
[[nodiscard]] std::filesystem::path system_temp_dir();

}  // namespace orvel::platform
