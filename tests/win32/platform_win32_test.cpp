// The Windows backend of the platform layer, under Wine.
#include <gtest/gtest.h>

#include <thread>

#include "orvel/platform/args.hpp"
#include "orvel/platform/clock.hpp"
#include "orvel/platform/env.hpp"
#include "orvel/platform/files.hpp"
#include "orvel/platform/process.hpp"
#include "orvel/platform/temp_dir.hpp"
#include "orvel/platform/thread.hpp"
#include "orvel/platform/ui_language.hpp"
#include "win32_test_support.hpp"

namespace orvel::platform {
namespace {

using test::helper;
using test::hex;
using test::run;
using test::ScopedEnv;
using test::ScratchDir;

// The child's view of its arguments: the C run time's split and the platform layer's.
struct Echo {
  // Both lists hold decoded text and leave out the program name, so they can be compared directly
  // with the arguments passed in.
  std::vector<std::string> crt, ours;
  std::string error;
};

// Sorts the child's lines by their first word. The arguments travel as hexadecimal, so one that
// holds a line feed, such as "line\nfeed", still takes a single line.
Echo parse_echo(const std::string& out) {
  Echo echo;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // A last line without a newline is still read; start then moves past the end and the loop
    // stops.
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    // The child writes in text mode, which ends lines with a carriage return and a line feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("crt ")) echo.crt.push_back(test::unhex(line.substr(4)));
    if (line.starts_with("ours ")) echo.ours.push_back(test::unhex(line.substr(5)));
    if (line.starts_with("error ")) echo.error = line.substr(6);
    start = end + 1;
  }
  return echo;
}

TEST(Win32Process, ArgumentsSurviveTheCommandLineUnchanged) {
  // The hard cases are backslashes before a quote and at the end of an argument. An argument with
  // spaces is passed in quotes, so a final backslash must be doubled, or it would escape the
  // closing quote and swallow the next argument. The empty string must arrive as an argument of
  // its own.
  const std::vector<std::string> table = {
      "plain",
      "",
      "two words",
      "tab\there",
      "line\nfeed",
      "a\"quote",
      "\"",
      "\"\"",
      "trailing\\",
      "trailing two\\\\",
      "\\\\server\\share\\",
      "back\\\"slash quote",
      "a\\\\\\\"b",
      "\\",
      "C:\\Program Files\\x\\",
      "--orvel-signout",
      "é ü",
      "日本語",
      "\xF0\x9F\x98\x80 astral",
  };
  const auto result = run(helper("argv_echo"), table);
  // argv_echo returns argc - 1, so the 19 entries give exit code 19. A split or merged argument
  // changes this count before any text is compared.
  ASSERT_EQ(result.exit_code, static_cast<int>(table.size())) << result.out << result.err;
  const Echo echo = parse_echo(result.out);
  EXPECT_EQ(echo.crt, table);
  EXPECT_EQ(echo.ours, table);
  EXPECT_EQ(result.err, "argc " + std::to_string(table.size() + 1) + "\r\n");
}

TEST(Win32Process, ANulInAnArgumentIsRefusedBeforeAnythingStarts) {
  // The explicit length of 3 keeps the NUL; built from the literal alone, the string would end
  // after "a".
  ProcessSpec spec{.program = helper("argv_echo"), .args = {std::string("a\0b", 3)}};
  const auto result = run_and_wait(spec);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ProcessErrc::NulInArgument);
  EXPECT_FALSE(spawn_detached(spec).has_value());
}

TEST(Win32Process, AMissingProgramIsNotFound) {
  const auto result = run_and_wait({.program = "orvel-no-such-program-here"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), std::errc::no_such_file_or_directory);
}

TEST(Win32Process, StreamsSentToNulAreNotCaptured) {
  ProcessSpec spec{.program = helper("argv_echo"), .args = {"x"}};
  spec.stdin_mode = Stdio::Null;
  spec.stdout_mode = Stdio::Null;
  spec.stderr_mode = Stdio::Capture;
  spec.no_console_window = true;
  const auto result = run_and_wait(spec);
  ASSERT_TRUE(result.has_value());
  // The exit code is the number of arguments, here 1, not a sign of failure.
  EXPECT_EQ(result->exit_code, 1);
  EXPECT_EQ(result->out, "");
  EXPECT_EQ(result->err, "argc 2\r\n");
}

TEST(Win32Process, ALoneSurrogateInTheCommandLineIsAnArgumentError) {
  // Started by hand: no UTF-8 text can carry a lone surrogate.
  std::wstring line = L"argv_echo.exe ok \xD800x";
  STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW)};
  PROCESS_INFORMATION info{};
  const std::wstring program = test::wide(helper("argv_echo"));
  // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
  // literal.
  ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info));
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  // The child returns 3 when the platform layer rejects its command line. Had both arguments been
  // accepted, argc - 1 would have given 2.
  EXPECT_EQ(code, 3u);
}

TEST(Win32Process, OwnExecutableAndProcessId) {
  const auto path = own_executable_path();
  ASSERT_TRUE(path.has_value());
  // This is the test's own file name, so renaming the test program means changing it here and in
  // the argument test below.
  EXPECT_EQ(path->filename().string(), "unit_win32_platform.exe");
  EXPECT_TRUE(std::filesystem::exists(*path));
  EXPECT_EQ(current_process_id(), ::GetCurrentProcessId());
}

TEST(Win32Process, DetachedChildRunsOnItsOwn) {
  ScratchDir dir;
  const auto made = dir.path() / "made";
  // The child makes the directory after this process has stopped waiting for anything.
  ProcessSpec spec{.program = "cmd", .args = {"/C", "mkdir", made.string()}};
  spec.stdout_mode = Stdio::Capture;  // treated as NUL
  spec.no_console_window = true;
  ASSERT_TRUE(spawn_detached(spec).has_value());
  // Nothing reports the end of a detached child, so its result is polled: 400 rounds of 25 ms,
  // about 10 seconds at most.
  for (int i = 0; i < 400 && !std::filesystem::exists(made); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_FALSE(spawn_detached({.program = "orvel-no-such-program-here"}).has_value());
}

TEST(Win32Args, ThisProcessArgumentsComeFromTheWideCommandLine) {
  // A count of 0 and a null array carry no arguments, so whatever comes back was read from the
  // process itself.
  const auto args = argument_list(0, nullptr);
  ASSERT_TRUE(args.has_value());
  ASSERT_FALSE(args->empty());
  EXPECT_NE((*args)[0].find("unit_win32_platform"), std::string::npos);
}

TEST(Win32Env, AbsentEmptyPresentAndNotUnicode) {
  struct Case {
    const char* what;
    std::optional<std::wstring> set;
    EnvPresence presence;
    std::string value;
  };
  // The pair D83D DE00 is one character, U+1F600, and becomes the four bytes F0 9F 98 80. A lone
  // half has no valid UTF-8 form: D800 comes back as ED A0 80, and presence tells the caller that
  // the text is not Unicode.
  const Case cases[] = {
      {"absent", std::nullopt, EnvPresence::Absent, ""},
      {"empty", L"", EnvPresence::Present, ""},
      {"blanks", L"  ", EnvPresence::Present, "  "},
      {"non-ASCII", L"\x00E9\x65E5", EnvPresence::Present, "\xC3\xA9\xE6\x97\xA5"},
      {"astral", L"\xD83D\xDE00", EnvPresence::Present, "\xF0\x9F\x98\x80"},
      {"lone high surrogate", L"a\xD800", EnvPresence::NotUnicode, "a\xED\xA0\x80"},
      {"lone low surrogate", L"\xDC00", EnvPresence::NotUnicode, "\xED\xB0\x80"},
  };
  for (const Case& c : cases) {
    ScopedEnv env(L"ORVEL_TEST_VALUE", c.set);
    const EnvValue got = env_get("ORVEL_TEST_VALUE");
    EXPECT_EQ(got.presence, c.presence) << c.what;
    EXPECT_EQ(got.value, c.value) << c.what;
  }
  // A long value takes more than the first buffer.
  ScopedEnv env(L"ORVEL_TEST_VALUE", std::wstring(5000, L'x'));
  EXPECT_EQ(env_get("ORVEL_TEST_VALUE").value, std::string(5000, 'x'));
  // An empty name or one with an equals sign cannot name a variable here, and reads as absent.
  EXPECT_EQ(env_get("").presence, EnvPresence::Absent);
  EXPECT_EQ(env_get("A=B").presence, EnvPresence::Absent);
}

TEST(Win32Env, SetIsSeenByTheSystemAndByChildren) {
  ScopedEnv env(L"ORVEL_TEST_SET", std::nullopt);
  ASSERT_TRUE(env_set("ORVEL_TEST_SET", "1 é").has_value());
  EXPECT_EQ(test::env_text("ORVEL_TEST_SET"), "1 é");
  const auto child = run("cmd", {"/C", "echo %ORVEL_TEST_SET%"});
  // Only the first character is compared, because cmd prints the é in the console's code page and
  // not in UTF-8.
  EXPECT_EQ(child.out.substr(0, 1), "1");
  // Both refusals guard the name and value format: a NUL would cut the value short, and an empty
  // name names nothing.
  EXPECT_FALSE(env_set("ORVEL_TEST_SET", std::string("a\0b", 3)).has_value());
  EXPECT_FALSE(env_set("", "x").has_value());
}

TEST(Win32Clock, WallClockIsThePreciseSystemTime) {
  FILETIME before{};
  ::GetSystemTimeAsFileTime(&before);
  const std::uint64_t ours = wall_clock_filetime();
  // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 is
  // undefined.
  const std::uint64_t system = (std::uint64_t{before.dwHighDateTime} << 32) | before.dwLowDateTime;
  // FILETIME counts steps of 100 ns, so 10,000,000 is one second of tolerance either way. It is
  // added rather than subtracted, which keeps the unsigned values from wrapping.
  EXPECT_GE(ours + 10'000'000, system);
  EXPECT_LE(ours, system + 10'000'000);
  EXPECT_GT(ours, FILETIME_TICKS_TO_UNIX_EPOCH);
}

TEST(Win32TempDir, IsTheSystemTemporaryDirectoryWithoutTrailingSeparator) {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
  ASSERT_GT(n, 1u);
  // GetTempPathW returns the length without the final NUL, and its path ends with a backslash. For
  // "C:\Temp\" n is 8, and n - 1 keeps the 7 characters of "C:\Temp".
  std::wstring expected(buffer, n - 1);
  EXPECT_EQ(system_temp_dir().wstring(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(system_temp_dir()));
}

TEST(Win32Files, CreateNewIsExclusiveAndSharesEverything) {
  ScratchDir dir;
  const auto path = dir.path() / "device.lock";
  ASSERT_TRUE(create_new_file(path, "42\n").has_value());
  const auto again = create_new_file(path, "43\n");
  ASSERT_FALSE(again.has_value());
  // Exists is kept apart from Other so that a caller can tell a file already in place from a
  // folder it cannot write to. The old content must survive the refused attempt.
  EXPECT_EQ(again.error(), CreateNewError::Exists);
  EXPECT_EQ(read_file(path, 4096).value_or(""), "42\n");

  // A reader that holds the file open blocks neither a rewrite nor the removal.
  HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(write_file(path, "7\n").has_value());
  EXPECT_EQ(read_file(path, 4096).value_or(""), "7\n");
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::remove(path, ec)) << ec.message();
  ::CloseHandle(held);

  // Checked only after the handle is closed, since a removed file can keep its name until its last
  // handle goes.
  EXPECT_EQ(read_file(path, 4096).error(), std::errc::no_such_file_or_directory);
  const auto in_missing_dir = create_new_file(dir.path() / "missing" / "x", "");
  ASSERT_FALSE(in_missing_dir.has_value());
  EXPECT_EQ(in_missing_dir.error(), CreateNewError::Other);
  // A directory of that name exists too, and is neither read nor written as a file.
  std::filesystem::create_directory(dir.path() / "sub");
  EXPECT_EQ(create_new_file(dir.path() / "sub", "").error(), CreateNewError::Exists);
  EXPECT_EQ(read_file(dir.path() / "sub", 4096).error(), std::errc::invalid_argument);
  EXPECT_EQ(write_file(dir.path() / "sub", "x").error(), std::errc::invalid_argument);
  // Past the limit.
  ASSERT_TRUE(write_file(path, std::string(100, 'x')).has_value());
  // The limit is inclusive: 100 bytes fail at 99 and pass at 100.
  EXPECT_EQ(read_file(path, 99).error(), std::errc::file_too_large);
  EXPECT_EQ(read_file(path, 100).value_or("").size(), 100u);
}

TEST(Win32Files, LastWriteTimeFollowsTheFile) {
  ScratchDir dir;
  const auto path = dir.path() / "f";
  ASSERT_TRUE(write_file(path, "x").has_value());
  ASSERT_TRUE(test::set_age(path, std::chrono::seconds(30)));
  const auto written = platform::last_write_time(path);
  ASSERT_TRUE(written.has_value());
  const auto age = std::chrono::system_clock::now() - *written;
  // The file was set 30 seconds into the past; the window from 29 to 40 leaves room for rounding
  // and for a slow machine.
  EXPECT_GT(age, std::chrono::seconds(29));
  EXPECT_LT(age, std::chrono::seconds(40));
  EXPECT_FALSE(platform::last_write_time(dir.path() / "none").has_value());
}

TEST(Win32Thread, RunsOnANamedThreadWithTheStackAsked) {
  bool ran = false;
  DWORD thread_id = 0;
  ULONG_PTR low = 0, high = 0;
  // The lambda writes to this function's locals, and they are read right after the call. That
  // works only because run_on_own_thread returns after the thread has finished.
  const auto done = run_on_own_thread("gen-app-context", 8 * 1024 * 1024, [&] {
    ran = true;
    thread_id = ::GetCurrentThreadId();
    ::GetCurrentThreadStackLimits(&low, &high);
  });
  ASSERT_TRUE(done.has_value()) << done.error();
  EXPECT_TRUE(ran);
  EXPECT_NE(thread_id, ::GetCurrentThreadId());
  // The two limits span the whole reserved stack, which must be at least the 8,388,608 bytes asked
  // for.
  EXPECT_GE(high - low, 8u * 1024 * 1024);
}

TEST(Win32UiLanguage, IsTheUserDefaultUiLanguage) {
  EXPECT_EQ(user_ui_language(), ::GetUserDefaultUILanguage());
}

}  // namespace
}  // namespace orvel::platform
