// The self-updater's commands: the page hands an installer over in chunks, the shell checks it,
// verifies its publisher, starts it and exits.
#pragma once

#include <chrono>
#include <filesystem>

#include "deskview/async.hpp"
#include "deskview/invoke.hpp"

namespace orvel::shell {

inline constexpr std::chrono::milliseconds INSTALLER_EXIT_DELAY{900};
inline constexpr std::string_view UPDATE_PROGRESS_EVENT = "orvel://update-progress";

// "orvel-update" directly under the system temporary directory.
[[nodiscard]] std::filesystem::path update_download_dir();

[[nodiscard]] deskview::TaskResult orvel_update_begin(deskview::Invoke& call);
[[nodiscard]] deskview::TaskResult orvel_update_chunk(deskview::Invoke& call);
[[nodiscard]] deskview::TaskResult orvel_update_install(deskview::Invoke& call);

}  // namespace orvel::shell
