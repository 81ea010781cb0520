#include "speech.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using orvel::shell::spd_say_rate;
using orvel::shell::tts_available;
using orvel::shell::tts_speak;
using orvel::shell::tts_stop;

namespace {

TEST(SpdSayRate, FollowsTheSinglePrecisionFormula) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    float rate;
    std::int32_t expected;
  } cases[] = {
      // clang-format off
      {1.0f, 0},   {0.5f, -50},  {1.5f, 50},  {2.0f, 100},  {2.5f, 100},   {10.0f, 100},
      {inf, 100},  {0.1f, -90},  {0.0f, -90}, {-3.0f, -90}, {-inf, -90},   {1.005f, 0},
      {1.006f, 1}, {0.994f, -1}, {1.25f, 25}, {1.125f, 13}, {0.125f, -88},
      // In single precision the product is exactly -89.5 and -88.5; in double a little above.
      {0.105f, -90}, {0.115f, -89},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spd_say_rate(c.rate), c.expected) << "rate " << c.rate;
  }
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A search path of its own: the real "which", and on request a fake "spd-say" that records each
// stop run in a log and hands the arguments of each speaking run over a FIFO, preceded by the
// number of stop runs before it.
class FakeSpeechPath : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvel-speech-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_symlink("/usr/bin/which", dir_ / "bin" / "which");
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    if (const char* old = std::getenv("PATH")) saved_path_ = old;
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  }

  void TearDown() override {
    if (saved_path_) ::setenv("PATH", saved_path_->c_str(), 1);
    fs::remove_all(dir_);
  }

  fs::path fifo() const { return dir_ / "speak.fifo"; }
  fs::path stop_log() const { return dir_ / "stops.log"; }
  fs::path fake() const { return dir_ / "bin" / "spd-say"; }

  // Only shell built-ins: the search path holds nothing else.
  void install_fake() {
    std::ofstream out(fake());
    out << "#!/bin/sh\n"
           "if [ \"$1\" = -C ] && [ $# -eq 1 ]; then printf 'stop\\n' >> '"
        << stop_log().string()
        << "'; exit 0; fi\n"
           "n=0\n"
           "if [ -f '"
        << stop_log().string() << "' ]; then while IFS= read -r _; do n=$((n+1)); done < '"
        << stop_log().string()
        << "'; fi\n"
           "printf '%s\\0' \"stops=$n\" \"$@\" > '"
        << fifo().string() << "'\n";
    out.close();
    fs::permissions(fake(), fs::perms::owner_all);
  }

  void remove_fake() { fs::remove(fake()); }

  int stop_runs() const {
    const std::string log = read_file(stop_log());
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }

  // The arguments of the next speaking run, after the "stops=N" entry; empty when none arrives.
  std::vector<std::string> next_speak() {
    const int fd = ::open(fifo().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string data;
    char buffer[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      // A bound for a fake that never runs, not a wait for state: the FIFO signals the data.
      if (::poll(&p, 1, 20000) <= 0) break;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 && (p.revents & POLLHUP)) {
        break;
      }
    }
    ::close(fd);
    std::vector<std::string> args;
    for (std::size_t start = 0; start < data.size();) {
      const std::size_t end = data.find('\0', start);
      args.push_back(data.substr(start, end - start));
      start = end + 1;
    }
    return args;
  }

  fs::path dir_;
  std::optional<std::string> saved_path_;
};

struct SpeakCase {
  const char* name;
  std::string text;
  std::optional<std::string> lang;
  std::optional<float> rate;
  std::vector<std::string> expected;  // after "stops=1"
};

std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST_F(FakeSpeechPath, SpeakStopsFirstThenStartsTheToolWithOrderedArguments) {
  install_fake();
  const std::string beh = "\xD8\xA8";            // U+0628, two bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, four bytes, two UTF-16 units
  const SpeakCase cases[] = {
      {"defaults", "hello", std::nullopt, std::nullopt, {"-r", "0", "--", "hello"}},
      {"rate half", "hi", std::nullopt, 0.5f, {"-r", "-50", "--", "hi"}},
      {"rate ten", "hi", std::nullopt, 10.0f, {"-r", "100", "--", "hi"}},
      {"rate zero", "hi", std::nullopt, 0.0f, {"-r", "-90", "--", "hi"}},
      {"lang fa-IR", "hi", "fa-IR", std::nullopt, {"-r", "0", "-l", "fa", "--", "hi"}},
      {"lang en_US", "hi", "en_US", 1.5f, {"-r", "50", "-l", "en", "--", "hi"}},
      {"lang plain", "hi", "de", std::nullopt, {"-r", "0", "-l", "de", "--", "hi"}},
      {"lang empty", "hi", "", std::nullopt, {"-r", "0", "-l", "", "--", "hi"}},
      {"lang leading hyphen", "hi", "-x", std::nullopt, {"-r", "0", "-l", "", "--", "hi"}},
      {"text like an option", "-h", std::nullopt, std::nullopt, {"-r", "0", "--", "-h"}},
      {"leading blanks kept",
       "  \n hi ",
       std::nullopt,
       std::nullopt,
       {"-r", "0", "--", "  \n hi "}},
      {"ascii cut",
       repeat("a", 1000),
       std::nullopt,
       std::nullopt,
       {"-r", "0", "--", repeat("a", 400)}},
      {"two-byte letters cut",
       repeat(beh, 1000),
       std::nullopt,
       std::nullopt,
       {"-r", "0", "--", repeat(beh, 400)}},
      {"astral characters cut",
       repeat(smile, 401),
       std::nullopt,
       std::nullopt,
       {"-r", "0", "--", repeat(smile, 400)}},
      {"exactly the limit",
       repeat(beh, 400),
       std::nullopt,
       std::nullopt,
       {"-r", "0", "--", repeat(beh, 400)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(stop_log());
    ASSERT_TRUE(tts_speak(c.text, c.lang, c.rate).has_value());
    std::vector<std::string> expected{"stops=1"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(next_speak(), expected);
    EXPECT_EQ(stop_runs(), 1);
  }
}

TEST_F(FakeSpeechPath, BlankTextStartsNoProcessAtAll) {
  install_fake();
  for (const std::string text : {"", "   ", " \n\t \n", "\xE3\x80\x80\xC2\xA0"}) {
    EXPECT_TRUE(tts_speak(text, "fa-IR", 1.0f).has_value());
  }
  EXPECT_EQ(stop_runs(), 0);
  // White space beyond the cut does not count: the kept part is blank.
  EXPECT_TRUE(tts_speak(repeat(" ", 400) + "late", std::nullopt, std::nullopt).has_value());
  EXPECT_EQ(stop_runs(), 0);
}

TEST_F(FakeSpeechPath, WithoutBackendSpeakIsRefusedBeforeTheTextIsLookedAt) {
  for (const std::string text : {"", "  ", "hello"}) {
    const auto result = tts_speak(text, std::nullopt, std::nullopt);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "no tts backend");
  }
  tts_stop();  // nothing to stop; no failure either
  EXPECT_FALSE(fs::exists(stop_log()));
}

TEST_F(FakeSpeechPath, StopRunsTheToolOnceWithItsStopArgument) {
  install_fake();
  tts_stop();
  EXPECT_EQ(read_file(stop_log()), "stop\n");
}

// The system would end each argument at its NUL and speak another text than the one given.
TEST_F(FakeSpeechPath, TextOrLanguageWithANulIsRefused) {
  install_fake();
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {std::string("hello\0world", 11), std::nullopt},
      {"hello", std::string("fa\0IR", 5)},
      {std::string("\0", 1), std::nullopt},
  };
  for (const auto& [text, lang] : cases) {
    const auto result = tts_speak(text, lang, std::nullopt);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "argument contains a NUL character");
  }
  // No speaking run started: the next one is the first to reach the FIFO.
  ASSERT_TRUE(tts_speak("ok", std::nullopt, std::nullopt).has_value());
  EXPECT_EQ(next_speak(), (std::vector<std::string>{"stops=4", "-r", "0", "--", "ok"}));
}

TEST_F(FakeSpeechPath, SpeakReportsAToolThatCannotBeStarted) {
  // A "which" that claims a back end that is not there.
  fs::remove(dir_ / "bin" / "which");
  {
    std::ofstream out(dir_ / "bin" / "which");
    out << "#!/bin/sh\nexit 0\n";
  }
  fs::permissions(dir_ / "bin" / "which", fs::perms::owner_all);
  const auto result = tts_speak("hello", std::nullopt, std::nullopt);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), std::make_error_code(std::errc::no_such_file_or_directory).message());
}

// The probe result must be this process's first, so each check runs in a fresh copy of the binary.
class FreshProcess : public FakeSpeechPath {
 protected:
  [[noreturn]] void finish(bool ok) {
    TearDown();
    std::_Exit(ok ? 0 : 1);
  }

  bool speak_refused() {
    const auto result = tts_speak("hi", std::nullopt, std::nullopt);
    return !result && result.error() == "no tts backend";
  }

  bool speak_started() {
    return tts_speak("hi", std::nullopt, std::nullopt).has_value() && next_speak().size() == 5;
  }
};

TEST_F(FreshProcess, AvailabilityKeepsAPositiveFirstAnswerWhileSpeakFollowsTheTool) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_fake();
        bool ok = tts_available();
        remove_fake();
        ok = ok && tts_available() && speak_refused();
        install_fake();
        ok = ok && speak_started();
        finish(ok);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcess, AvailabilityKeepsANegativeFirstAnswerWhileStopFollowsTheTool) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = !tts_available();
        install_fake();
        ok = ok && !tts_available() && speak_started();
        tts_stop();
        ok = ok && stop_runs() == 2;
        remove_fake();
        tts_stop();
        ok = ok && stop_runs() == 2 && speak_refused();
        finish(ok);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
