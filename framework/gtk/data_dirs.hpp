// Where the engine keeps a process's web data. The engine cannot share one data directory
// between processes: with two writers its cookie database answers "database is locked" and
// writes are lost, and one process's local storage overwrites the other's. So each running
// process of the application holds its directory alone.
#pragma once

#include <optional>
#include <string>

#include "orvel/platform/file_lock.hpp"

namespace deskview::gtk {

struct DataDirs {
  std::string data;   // base data directory: cookies, local storage, databases
  std::string cache;  // base cache directory
  std::optional<orvel::platform::ExclusiveFileLock> lock;  // held for the process's life
};

// The directories named `name` under the user's data and cache directories, or, while another
// process holds them, the first free of "name-2", "name-3", ... A further data directory is
// filled anew with a snapshot of the first one's web data each time it is taken (see
// seed_data_dir). The lock is not inherited by child processes.
[[nodiscard]] DataDirs claim_data_dirs(const std::string& name);

}  // namespace deskview::gtk
