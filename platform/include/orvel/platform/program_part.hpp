// Parts of the program built as shared modules beside its executable, so that a run loads only
// the part it needs. Written against the C library alone: the program's entry links nothing else,
// which keeps the loader's search list short for everything a part brings in.
#pragma once

namespace orvel::platform {

// The function every part exports under PROGRAM_PART_ENTRY; it ends the process itself.
using ProgramPartEntry = void(int argc, char** argv);
inline constexpr char PROGRAM_PART_ENTRY[] = "orvel_part_main";

// Loads the part `file_name` from the program's own folder or, failing that, from
// `installed_dir` relative to it, and runs its entry with the program's arguments. The part's
// symbols are made global, as a program's own libraries are. Never returns: when the part cannot
// be loaded, writes why to standard error and exits with a failure status.
[[noreturn]] void run_program_part(const char* file_name, const char* installed_dir, int argc,
                                   char** argv);

}  // namespace orvel::platform
