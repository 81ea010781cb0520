// Child processes: an argument vector passed without a shell.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace orvel::platform {

enum class Stdio { Inherit, Null, Capture };

struct ProcessSpec {
  // A bare name is looked up through PATH; a text with a slash is a path.
  std::string program;
  std::vector<std::string> args;      // without the program itself
  Stdio stdin_mode = Stdio::Inherit;  // Capture is treated as Null for standard input
  Stdio stdout_mode = Stdio::Inherit;
  Stdio stderr_mode = Stdio::Inherit;
  // Windows CREATE_NO_WINDOW; accepted and ignored on POSIX.
  bool no_console_window = false;
};

// Failures to start a child that are not the system's own.
enum class ProcessErrc {
  // The program or an argument holds a NUL, which the system would take as its end.
  NulInArgument = 1,
};
[[nodiscard]] const std::error_category& process_category();
[[nodiscard]] std::error_code make_error_code(ProcessErrc e);

struct ProcessResult {
  std::optional<int> exit_code;  // empty when the child ended by a signal
  std::string out;               // captured standard output
  std::string err;               // captured standard error
};

// Starts the child and waits for it. The error says why it could not be started (for a program
// that is not found: std::errc::no_such_file_or_directory; ProcessErrc::NulInArgument).
[[nodiscard]] std::expected<ProcessResult, std::error_code> run_and_wait(const ProcessSpec& spec);

// Starts the child and releases it without waiting; it never lingers as a zombie. Capture is
// treated as Null. Fails when the program cannot be started.
[[nodiscard]] std::expected<void, std::error_code> spawn_detached(const ProcessSpec& spec);

// The running program's own executable.
[[nodiscard]] std::expected<std::filesystem::path, std::error_code> own_executable_path();

// The id of this process.
[[nodiscard]] unsigned long current_process_id();

}  // namespace orvel::platform

template <>
struct std::is_error_code_enum<orvel::platform::ProcessErrc> : std::true_type {};
