/*
 * Starts threads through run_on_own_thread, lets the body record what it sees of itself, and
 * compares that record with what was asked for. The body writes into a local of run_and_look by
 * reference, so the helper relies on the call returning only after the body has ended.
 */
#include "orvel/platform/thread.hpp"

#include <pthread.h>

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace orvel::platform {
namespace {

struct Seen {
  bool ran = false;
  std::thread::id id;
  std::string name;
  std::size_t stack = 0;
};

Seen run_and_look(std::string_view name, std::size_t stack_bytes, bool& started) {
  Seen seen;
  auto ran = run_on_own_thread(name, stack_bytes, [&seen] {
    seen.id = std::this_thread::get_id();
    // Sixteen bytes hold the longest Linux thread name, 15 bytes, and its closing NUL;
    // pthread_getname_np fails on a shorter buffer.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    seen.name = buffer;
    pthread_attr_t attr;
    // If the attributes cannot be read, stack stays 0 and the size check of the first test fails.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &seen.stack);
      pthread_attr_destroy(&attr);
    }
    seen.ran = true;  // last, so a caller that did not wait could miss it
  });
  started = ran.has_value();
  return seen;
}

TEST(OwnThread, RunsTheBodyOnANamedThreadWithTheStackAskedForAndWaits) {
  constexpr std::size_t eight_mib = 8 * 1024 * 1024;
  const struct {
    std::string_view name;
    std::string expected_name;
  } cases[] = {
      {"gen-app-context", "gen-app-context"},
      // Linux keeps 15 bytes of a thread name; a longer one is cut, never a failure to start.
      {"a-much-longer-thread-name", "a-much-longer-t"},
  };
  for (const auto& c : cases) {
    bool started = false;
    const Seen seen = run_and_look(c.name, eight_mib, started);
    ASSERT_TRUE(started) << c.name;
    EXPECT_TRUE(seen.ran) << "returned before the body ended";
    EXPECT_NE(seen.id, std::this_thread::get_id());
    EXPECT_EQ(seen.name, c.expected_name);
    EXPECT_GE(seen.stack, eight_mib);
  }
}

TEST(OwnThread, AStackTheSystemRefusesIsReportedAndNothingRuns) {
  bool started = true;
  // started goes in as true, so the false expected below can only come from the call. One byte is
  // under the smallest stack pthreads accept.
  const Seen seen = run_and_look("tiny", 1, started);
  EXPECT_FALSE(started);
  EXPECT_FALSE(seen.ran);
  auto ran = run_on_own_thread("tiny", 1, [] {});
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error(), "Invalid argument");
}

}  // namespace
}  // namespace orvel::platform
