#include "orvel/platform/process.hpp"

#include <mutex>
#include <thread>

#include "command_line.hpp"
#include "process_arguments.hpp"
#include "wide.hpp"

namespace orvel::platform {
namespace {

using win32::UniqueHandle;

std::error_code error_of(DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return {static_cast<int>(code), std::system_category()};
}

// Handles are made inheritable only for the moment of one CreateProcessW, under this lock, so a
// child started meanwhile by another thread cannot take them along.
std::mutex& inherit_lock() {
  static std::mutex lock;
  return lock;
}

struct Pipe {
  UniqueHandle read, write;
};

std::expected<Pipe, std::error_code> make_pipe() {
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, nullptr, 0)) return std::unexpected(error_of(::GetLastError()));
  return Pipe{UniqueHandle(r), UniqueHandle(w)};
}

std::expected<UniqueHandle, std::error_code> open_null(bool for_input) {
  UniqueHandle nul(::CreateFileW(L"NUL", for_input ? GENERIC_READ : GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  if (!nul.valid()) return std::unexpected(error_of(::GetLastError()));
  return nul;
}

// The three standard handles a child gets; empty ones mean "this process's own".
struct ChildStdio {
  UniqueHandle owned[3];  // NUL opens and pipe write ends
  HANDLE given[3] = {nullptr, nullptr, nullptr};
  bool redirected = false;
};

std::expected<void, std::error_code> prepare(ChildStdio& io, int index, Stdio mode,
                                             HANDLE pipe_end) {
  static constexpr DWORD STD_IDS[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  if (mode == Stdio::Capture && pipe_end != nullptr) {
    io.given[index] = pipe_end;
  } else if (mode == Stdio::Inherit) {
    const HANDLE own = ::GetStdHandle(STD_IDS[index]);
    io.given[index] = own == INVALID_HANDLE_VALUE ? nullptr : own;
  } else {
    auto nul = open_null(index == 0);
    if (!nul) return std::unexpected(nul.error());
    io.owned[index] = std::move(*nul);
    io.given[index] = io.owned[index].get();
  }
  if (mode != Stdio::Inherit) io.redirected = true;
  return {};
}

// Starts the child; its process handle, or why it could not start.
std::expected<UniqueHandle, std::error_code> start(const ProcessSpec& spec, ChildStdio& io) {
  if (auto checked = check_process_arguments(spec); !checked)
    return std::unexpected(checked.error());
  auto command_line = win32::build_command_line(spec.program, spec.args);
  if (!command_line) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (io.redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = io.given[0];
    startup.hStdOutput = io.given[1];
    startup.hStdError = io.given[2];
  }
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (spec.no_console_window ? CREATE_NO_WINDOW : 0);
  PROCESS_INFORMATION info{};
  BOOL started;
  DWORD code = ERROR_SUCCESS;
  {
    const std::lock_guard guard(inherit_lock());
    for (const UniqueHandle& h : io.owned) {
      if (h.valid()) ::SetHandleInformation(h.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    started = ::CreateProcessW(nullptr, command_line->data(), nullptr, nullptr, io.redirected,
                               flags, nullptr, nullptr, &startup, &info);
    if (!started) code = ::GetLastError();
    for (const UniqueHandle& h : io.owned) {
      if (h.valid()) ::SetHandleInformation(h.get(), HANDLE_FLAG_INHERIT, 0);
    }
  }
  if (!started) return std::unexpected(error_of(code));
  ::CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

// Reads a pipe to its end.
std::expected<void, std::error_code> drain(HANDLE pipe, std::string& text) {
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE) return {};  // every write end is closed
      return std::unexpected(error_of(code));
    }
    text.append(buffer, n);
  }
}

}  // namespace

std::expected<ProcessResult, std::error_code> run_and_wait(const ProcessSpec& spec) {
  if (auto checked = check_process_arguments(spec); !checked)
    return std::unexpected(checked.error());
  Pipe out, err;
  for (auto [mode, pipe] : {std::pair{spec.stdout_mode, &out}, std::pair{spec.stderr_mode, &err}}) {
    if (mode != Stdio::Capture) continue;
    auto made = make_pipe();
    if (!made) return std::unexpected(made.error());
    *pipe = std::move(*made);
  }
  ChildStdio io;
  const Stdio in_mode = spec.stdin_mode == Stdio::Inherit ? Stdio::Inherit : Stdio::Null;
  for (auto step :
       {prepare(io, 0, in_mode, nullptr), prepare(io, 1, spec.stdout_mode, out.write.get()),
        prepare(io, 2, spec.stderr_mode, err.write.get())}) {
    if (!step) return std::unexpected(step.error());
  }
  // The pipes' write ends go to the child only; they are closed here once it has them.
  if (out.write.valid()) io.owned[1] = std::move(out.write);
  if (err.write.valid()) io.owned[2] = std::move(err.write);
  auto process = start(spec, io);
  for (UniqueHandle& h : io.owned) h.reset();
  if (!process) return std::unexpected(process.error());

  // Both streams are read at once, so a child that fills one pipe cannot stall on it.
  ProcessResult result;
  std::expected<void, std::error_code> err_drained;
  std::thread err_reader;
  if (err.read.valid()) {
    err_reader = std::thread([&] { err_drained = drain(err.read.get(), result.err); });
  }
  std::expected<void, std::error_code> out_drained;
  if (out.read.valid()) out_drained = drain(out.read.get(), result.out);
  if (err_reader.joinable()) err_reader.join();

  if (::WaitForSingleObject(process->get(), INFINITE) != WAIT_OBJECT_0) {
    return std::unexpected(error_of(::GetLastError()));
  }
  if (!out_drained) return std::unexpected(out_drained.error());
  if (!err_drained) return std::unexpected(err_drained.error());
  DWORD code = 0;
  if (!::GetExitCodeProcess(process->get(), &code)) {
    return std::unexpected(error_of(::GetLastError()));
  }
  result.exit_code = static_cast<int>(code);
  return result;
}

std::expected<void, std::error_code> spawn_detached(const ProcessSpec& spec) {
  if (auto checked = check_process_arguments(spec); !checked)
    return std::unexpected(checked.error());
  ChildStdio io;
  const auto mode = [](Stdio m) { return m == Stdio::Capture ? Stdio::Null : m; };
  const Stdio in_mode = spec.stdin_mode == Stdio::Inherit ? Stdio::Inherit : Stdio::Null;
  for (auto step :
       {prepare(io, 0, in_mode, nullptr), prepare(io, 1, mode(spec.stdout_mode), nullptr),
        prepare(io, 2, mode(spec.stderr_mode), nullptr)}) {
    if (!step) return std::unexpected(step.error());
  }
  // Nothing waits for the child; its handle is closed at once and it is never a zombie.
  auto process = start(spec, io);
  if (!process) return std::unexpected(process.error());
  return {};
}

std::expected<std::filesystem::path, std::error_code> own_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::unexpected(error_of(::GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // cut short: try again with more room
  }
}

unsigned long current_process_id() {
  return ::GetCurrentProcessId();
}

}  // namespace orvel::platform
