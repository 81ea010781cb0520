/*
 * Starts real programs, mostly small shell scripts, and checks what comes back. run_and_wait must
 * return the exit status and the captured streams; spawn_detached must return at once and leave no
 * child. Both must report a program that cannot be started as an error, not as an exit code. The
 * helpers at the top build the specs, and own_children looks through /proc for processes left
 * over.
 */
#include "orvel/platform/process.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include "../common/test_env.hpp"

namespace orvel::platform {
namespace {

// Standard input is null, so a child that reads it meets end of file instead of waiting on the
// terminal of the test run.
ProcessSpec capture_both(std::string program, std::vector<std::string> args) {
  return ProcessSpec{.program = std::move(program),
                     .args = std::move(args),
                     .stdin_mode = Stdio::Null,
                     .stdout_mode = Stdio::Capture,
                     .stderr_mode = Stdio::Capture};
}

// Arguments appended to the spec after the script become $0, $1 and so on inside it; the detached
// test relies on this.
ProcessSpec shell(std::string script) {
  return capture_both("sh", {"-c", std::move(script)});
}

struct RunCase {
  std::string name;
  ProcessSpec spec;
  // Empty when a signal ended the program, since there is no exit code then.
  std::optional<int> exit_code;
  std::string out;
  std::string err;
};

TEST(RunAndWait, CapturesStreamsAndExitStatus) {
  // Descriptor 3 keeps the original standard output, because readlink's own is redirected to
  // standard error to get the answer out. The link then names what the child was given.
  ProcessSpec null_stdout = shell("exec 3>&1; readlink /proc/self/fd/3 >&2");
  null_stdout.stdout_mode = Stdio::Null;
  ProcessSpec uncaptured_stderr = shell("echo out; echo err >&2");
  uncaptured_stderr.stderr_mode = Stdio::Null;
  ProcessSpec capture_stdin = capture_both("readlink", {"/proc/self/fd/0"});
  // There is nothing to capture from an input, so this mode is expected to behave like Null.
  capture_stdin.stdin_mode = Stdio::Capture;

  // printf repeats its format for each argument, so five arguments give five bracketed groups and
  // a lost, split or expanded one would show.
  const RunCase cases[] = {
      {"both streams", shell("printf out; printf err >&2; exit 3"), 3, "out", "err"},
      {"ended by a signal", shell("echo partial; kill -KILL $$"), std::nullopt, "partial\n", ""},
      {"arguments reach the program as given, without a shell",
       capture_both("printf", {"[%s]", "a b", "$HOME", "*", "", "'\"\\"}), 0,
       "[a b][$HOME][*][]['\"\\]", ""},
      {"program by path", capture_both("/bin/sh", {"-c", "echo $0"}), 0, "/bin/sh\n", ""},
      {"null standard input", capture_both("readlink", {"/proc/self/fd/0"}), 0, "/dev/null\n", ""},
      {"captured standard input reads as null", capture_stdin, 0, "/dev/null\n", ""},
      {"null standard output", null_stdout, 0, "", "/dev/null\n"},
      {"a stream not captured stays empty", uncaptured_stderr, 0, "out\n", ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run_and_wait(c.spec);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->exit_code, c.exit_code);
    EXPECT_EQ(result->out, c.out);
    EXPECT_EQ(result->err, c.err);
  }
}

TEST(RunAndWait, ReportsAProgramThatCannotStart) {
  test::ScratchDir dir;
  const std::string not_executable = (dir.path() / "plain-file").string();
  // A newly written file has no execute permission, so starting it fails with permission denied
  // although the file exists.
  std::ofstream(not_executable) << "#!/bin/sh\necho never\n";
  const std::pair<std::string, std::errc> cases[] = {
      {"orvel-no-such-program", std::errc::no_such_file_or_directory},
      {"/nonexistent/orvel-no-such-program", std::errc::no_such_file_or_directory},
      {not_executable, std::errc::permission_denied},
  };
  for (const auto& [program, expected] : cases) {
    const auto result = run_and_wait(capture_both(program, {}));
    ASSERT_FALSE(result.has_value()) << program;
    EXPECT_EQ(result.error(), expected) << program << ": " << result.error().message();
  }
}

// The system reads each argument up to its first NUL: one inside would start another command.
TEST(StartingAProcess, RefusesANulInTheProgramOrAnArgument) {
  // The lengths are explicit because a plain literal would stop at the NUL: 5 + 1 + 5 = 11 for
  // "hello", NUL, "world", and 6 + 1 + 1 = 8 for the program name.
  const ProcessSpec cases[] = {
      capture_both("printf", {std::string("hello\0world", 11)}),
      capture_both("printf", {"%s", std::string("\0", 1)}),
      capture_both(std::string("printf\0x", 8), {"x"}),
  };
  for (const ProcessSpec& spec : cases) {
    const auto ran = run_and_wait(spec);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error(), ProcessErrc::NulInArgument);
    EXPECT_EQ(ran.error().message(), "argument contains a NUL character");
    const auto spawned = spawn_detached(spec);
    ASSERT_FALSE(spawned.has_value());
    EXPECT_EQ(spawned.error(), ProcessErrc::NulInArgument);
  }
}

TEST(RunAndWait, LooksBareNamesUpThroughPath) {
  test::ScratchDir dir;
  const auto tool = dir.path() / "orvel-test-tool";
  // The temporary stream is closed at the end of the statement, which flushes the script; a file
  // still open for writing could not be executed.
  std::ofstream(tool) << "#!/bin/sh\necho found \"$@\"\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  test::ScopedEnv env;
  env.set("PATH", dir.path().string() + ":/usr/bin:/bin");
  const auto result = run_and_wait(capture_both("orvel-test-tool", {"x"}));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->out, "found x\n");
}

// Both sizes are far above what a pipe holds, 65'536 bytes by default on Linux, so the child
// blocks unless both pipes are being read.
TEST(RunAndWait, ReadsLargeOutputOnBothStreamsWithoutStalling) {
  // Standard error fills first: a reader that drains standard output to its end first would
  // wait forever on a child blocked writing standard error.
  const auto result = run_and_wait(
      shell("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 2000000 /dev/zero | tr '\\0' o"));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_EQ(result->err, std::string(3'000'000, 'e'));
  EXPECT_EQ(result->out, std::string(2'000'000, 'o'));
}

TEST(RunAndWait, ChildInheritsNoOtherDescriptor) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // Descriptors 0 to 2 are open in the child in any case, so a lower number would prove nothing.
  ASSERT_GE(leaked, 3);
  // The shell replaces $$ with its own process id, so the test looks at the child's table and not
  // at that of this process, where the descriptor is still open.
  const std::string fd = "/proc/$$/fd/" + std::to_string(leaked);
  const auto result = run_and_wait(shell("[ -e " + fd + " ] && echo open || echo closed"));
  ::close(leaked);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->out, "closed\n");
}

// Processes whose parent is this process, zombies included.
std::vector<int> own_children() {
  std::vector<int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // ended meanwhile
    // The program name stands in brackets and may itself contain spaces or brackets, so parsing
    // starts after the last one: "42 (a) b) S 7" leaves state S and parent 7.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid()) children.push_back(std::stoi(name));
  }
  return children;
}

TEST(SpawnDetached, StartsTheProgramAndLeavesNoChildBehind) {
  test::ScratchDir dir;
  const auto fifo = dir.path() / "ran";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening the fifo for writing blocks until a reader opens it, so the program cannot finish
  // before the test reads.
  ProcessSpec spec = shell("echo ran > \"$1\"");
  spec.args.push_back("sh");
  spec.args.push_back(fifo.string());
  ASSERT_TRUE(spawn_detached(spec).has_value());
  // The program is still running or waiting on the fifo here, so an empty list shows that it is no
  // child of this process, not merely that it has ended.
  EXPECT_EQ(own_children(), std::vector<int>{});

  // Opening the fifo waits for the program to open it; its end of file means it has written.
  std::ifstream in(fifo);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "ran");
  // Looks again after the program has written, when a child that nobody waited for could show up
  // as a zombie.
  EXPECT_EQ(own_children(), std::vector<int>{});
}

TEST(SpawnDetached, ReportsAProgramThatCannotStart) {
  const auto result = spawn_detached(capture_both("orvel-no-such-program", {}));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), std::errc::no_such_file_or_directory);
  // The failed start must not leave a zombie either.
  EXPECT_EQ(own_children(), std::vector<int>{});
}

TEST(OwnExecutable, IsThisTestBinary) {
  const auto path = own_executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->is_absolute());
  // The name is that of the test program as built, so renaming the build target means changing it
  // here.
  EXPECT_EQ(path->filename(), "unit_platform");
  EXPECT_EQ(current_process_id(), static_cast<unsigned long>(::getpid()));
}

}  // namespace
}  // namespace orvel::platform
