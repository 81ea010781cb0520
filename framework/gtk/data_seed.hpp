// A further running process of the application starts with the user's web data as the first
// process holds it: its directory is filled with a snapshot of the first one's before the engine
// opens it. What it writes later stays in its own directory.
#pragma once

#include <filesystem>

namespace deskview::gtk {

// Empties `further`, then copies the web data under `primary` into it: SQLite databases (which
// the first process may be writing) through SQLite's online backup, each a consistent state of
// that database; other files as they are. `primary` is only read. False when the snapshot
// failed; `further` is then left empty.
bool seed_data_dir(const std::filesystem::path& primary, const std::filesystem::path& further);

}  // namespace deskview::gtk
