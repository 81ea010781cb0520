// The stops of the main routine, seen from outside: the built program run as a child.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_env.hpp"
#include "orvel/platform/process.hpp"

namespace orvel::shell {
namespace {

const std::string PROGRAM = ORVEL_BINARY_DIR "/orvel-tarnel";

std::string last_line(const std::string& text) {
  std::string_view rest(text);
  if (rest.ends_with('\n')) rest.remove_suffix(1);
  const auto newline = rest.rfind('\n');
  return std::string(newline == std::string_view::npos ? rest : rest.substr(newline + 1));
}

TEST(ShellMain, StopsWithAMessageAndAFailureStatus) {
  ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << "build orvel-tarnel first";
  test::ScratchDir scratch;
  test::ScopedEnv env;
  // No display of any kind, so the framework cannot create its event loop; the sign-in state
  // directory is one that the switch path may look at without touching the user's.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND"}) env.set(name, {});
  env.set("ORVEL_SIGNIN_DIR", (scratch.path() / "signin").string());

  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string message_start;
  } cases[] = {
      // The Unicode check comes before the switch scan: no state is reported.
      {"an argument that is not UTF-8", {"\xFF"}, "argument 1 is not valid Unicode"},
      {"not UTF-8 beside a switch",
       {"--orvel-signin-state", "a\xC3"},
       "argument 2 is not valid Unicode"},
      {"no event loop", {}, "error while running orvel desktop shell: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ran = platform::run_and_wait({.program = PROGRAM,
                                             .args = c.args,
                                             .stdin_mode = platform::Stdio::Null,
                                             .stdout_mode = platform::Stdio::Capture,
                                             .stderr_mode = platform::Stdio::Capture});
    ASSERT_TRUE(ran.has_value()) << ran.error().message();
    ASSERT_TRUE(ran->exit_code.has_value()) << "ended by a signal";
    EXPECT_NE(*ran->exit_code, 0);
    EXPECT_EQ(ran->out, "");
    EXPECT_TRUE(last_line(ran->err).starts_with(c.message_start)) << ran->err;
  }
}

// Every library the entry links is searched first for each symbol that a part's libraries look
// up, so anything beyond the C library slows the window's start.
TEST(ShellMain, TheEntryLinksTheCLibraryAlone) {
  ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << "build orvel-tarnel first";
  test::ScopedEnv env;
  env.set("LD_TRACE_LOADED_OBJECTS", "1");  // the loader lists what it would load, as ldd does
  const auto listed = platform::run_and_wait({.program = PROGRAM,
                                              .stdin_mode = platform::Stdio::Null,
                                              .stdout_mode = platform::Stdio::Capture,
                                              .stderr_mode = platform::Stdio::Capture});
  ASSERT_TRUE(listed.has_value() && listed->exit_code == 0);
  std::istringstream lines(listed->out);
  std::vector<std::string> libraries;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("linux-vdso") == std::string::npos &&
        line.find("ld-linux") == std::string::npos) {
      libraries.push_back(line.substr(line.find_first_not_of(" \t")));
    }
  }
  ASSERT_EQ(libraries.size(), 1u) << listed->out;
  EXPECT_TRUE(libraries[0].starts_with("libc.so")) << listed->out;
}

TEST(ShellMain, AnswersTheSwitchesWithoutItsWindowPart) {
  ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << "build orvel-tarnel first";
  test::ScratchDir scratch;
  test::ScopedEnv env;
  env.set("ORVEL_SIGNIN_DIR", (scratch.path() / "signin").string());
  // No vault either: the state reads as signed out.
  env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch.path() / "no-bus").string());
  // The program and its switch part, without the window part beside them.
  const auto alone = scratch.path() / "orvel-tarnel";
  std::filesystem::copy_file(PROGRAM, alone);
  std::filesystem::copy_file(ORVEL_BINARY_DIR "/orvel-tarnel-switches.so",
                             scratch.path() / "orvel-tarnel-switches.so");

  const auto run = [&](std::vector<std::string> args) {
    auto ran = platform::run_and_wait({.program = alone.string(),
                                       .args = std::move(args),
                                       .stdin_mode = platform::Stdio::Null,
                                       .stdout_mode = platform::Stdio::Capture,
                                       .stderr_mode = platform::Stdio::Capture});
    EXPECT_TRUE(ran.has_value() && ran->exit_code.has_value());
    return ran.value_or(platform::ProcessResult{});
  };
  const auto state = run({"--orvel-signin-state"});
  EXPECT_EQ(state.exit_code, 0);
  EXPECT_EQ(state.out, "shared sign-in: signed out\n");
  EXPECT_EQ(state.err, "");

  const auto desktop = run({});
  EXPECT_NE(desktop.exit_code.value_or(0), 0);
  EXPECT_EQ(desktop.out, "");
  EXPECT_TRUE(last_line(desktop.err).starts_with("unable to load orvel-tarnel-window.so: "))
      << desktop.err;
}

}  // namespace
}  // namespace orvel::shell
