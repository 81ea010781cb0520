// Answers: exactly once, none from a dropped resolver, and the async responder's result.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "deskview/async.hpp"
#include "test_app.hpp"

namespace deskview {
namespace {

using testing::build_app;

// Each test makes a call together with the reply that records what was sent, answers the call
// through the invoke and then inspects the reply. The async tests hand the invoke to
// `respond_async`, which answers from another thread, so they must wait on the reply before they
// read it or anything the task wrote.
class ReplyTest : public ::testing::Test {
 protected:
  App app = build_app(AppBuilder(), testing::context_allowing({}));

  // Opens a new window for each call, labelled main1, main2 and so on, so one test can make
  // several calls without reusing a label.
  headless::MadeInvoke made(Payload payload = Json::object()) {
    headless::Call c;
    c.window = testing::open_window(app, "main" + std::to_string(++windows_));
    c.command = "cmd";
    c.payload = std::move(payload);
    return headless::make_invoke(app, std::move(c));
  }

 private:
  int windows_ = 0;
};

// Later answers are ignored whatever their kind, so a resolve after a reject changes nothing
// either.
TEST_F(ReplyTest, OnlyTheFirstAnswerCounts) {
  auto [call, reply] = made();
  call.resolve(1);
  call.reject("late");
  call.resolve(2);
  EXPECT_EQ(reply->answers(), 1);
  EXPECT_TRUE(reply->ok());
  EXPECT_EQ(reply->value(), 1);
  EXPECT_TRUE(call.resolver().answered());

  auto [second, rejected] = made();
  second.reject("no");
  second.resolve(true);
  EXPECT_EQ(rejected->answers(), 1);
  EXPECT_FALSE(rejected->ok());
  EXPECT_EQ(rejected->value(), "no");
}

// The envelope's key alone tells success from failure, so a rejection with null still has to say
// `err`.
TEST_F(ReplyTest, EnvelopesAreScriptSafeText) {
  const struct {
    bool ok;
    Json value;
    const char* envelope;
  } cases[] = {
      {true, nullptr, R"({"ok":null})"},
      {true, Json::object(), R"({"ok":{}})"},
      {true, Json{{"t", "</script>\xe2\x80\xa8"}}, R"({"ok":{"t":"\u003c/script>\u2028"}})"},
      {true, "\xff", R"({"ok":"\ufffd"})"},
      {false, "<", R"({"err":"\u003c"})"},
      {false, nullptr, R"({"err":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.envelope);
    auto [call, reply] = made();
    if (c.ok)
      call.resolve(c.value);
    else
      call.reject(c.value);
    EXPECT_EQ(reply->envelope(), c.envelope);
  }
}

TEST_F(ReplyTest, ConcurrentAnswersStillGiveOne) {
  auto [call, reply] = made();
  // Holds all eight threads until the last has arrived, so that their answers compete. Which one
  // wins is left open, and only the count is checked.
  std::latch start(8);
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      call.resolve(i);
    });
  // Destroying the threads joins them, so every answer has been tried before the count is read.
  threads.clear();
  EXPECT_EQ(reply->answers(), 1);
}

TEST_F(ReplyTest, DestroyedUnansweredResolverSendsNothing) {
  // Moving the invoke into a scope of its own destroys it there, while the reply lives on to be
  // checked.
  auto [call, reply] = made();
  { Invoke gone = std::move(call); }
  EXPECT_FALSE(reply->answered());
}

TEST_F(ReplyTest, AnswerAfterItsWindowClosedIsDropped) {
  auto [call, reply] = made();
  ASSERT_TRUE(call.window()->close());
  call.resolve("too late");
  EXPECT_TRUE(reply->dropped());
}

TEST_F(ReplyTest, AsyncResponderRepliesWithTheTaskResultFromAWorker) {
  const auto main_thread = std::this_thread::get_id();
  auto [ok_call, ok] = made();
  respond_async(std::move(ok_call), [&](Invoke&) -> TaskResult {
    // The task must not run on the thread that made the call.
    EXPECT_NE(std::this_thread::get_id(), main_thread);
    return Json{{"done", true}};
  });
  auto [err_call, err] = made();
  respond_async(std::move(err_call),
                [](Invoke&) -> TaskResult { return std::unexpected(std::string("cmd: failed")); });
  ASSERT_TRUE(ok->wait());
  ASSERT_TRUE(err->wait());
  EXPECT_EQ(ok->value(), (Json{{"done", true}}));
  EXPECT_FALSE(err->ok());
  EXPECT_EQ(err->value(), "cmd: failed");
}

// The payload's 20 is doubled on the blocking pool to 40, and the coroutine adds 2 after it
// resumes, giving 42.
TEST_F(ReplyTest, CoroutineTaskAwaitsBlockingWorkOnTheBlockingPool) {
  auto [call, reply] = made(Json{{"n", 20}});
  std::thread::id blocking_thread;
  respond_async(std::move(call), [&](Invoke& c) -> asio::awaitable<TaskResult> {
    const auto n = std::get<Json>(c.payload())["n"].get<int>();
    const int doubled = co_await run_blocking(c.app(), [&, n] {
      blocking_thread = std::this_thread::get_id();
      return n * 2;
    });
    co_return Json(doubled + 2);
  });
  ASSERT_TRUE(reply->wait());
  EXPECT_EQ(reply->value(), 42);
  // A default id would mean that the blocking function never ran.
  EXPECT_NE(blocking_thread, std::thread::id());
}

// Linux keeps one entry in this directory for each thread of the process.
std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// Uses no fixture, because the first count must be taken before an app exists. Building one may
// not add a thread; the first task must.
TEST(AsyncPools, StartWithTheirFirstTask) {
  const std::size_t before = thread_count();
  App app = build_app(AppBuilder(), testing::context_allowing({}));
  EXPECT_EQ(thread_count(), before) << "a pool started before any task";

  headless::Call c;
  c.window = testing::open_window(app, "main");
  c.command = "cmd";
  c.payload = Json::object();
  auto [call, reply] = headless::make_invoke(app, std::move(c));
  respond_async(std::move(call), [](Invoke& c) -> asio::awaitable<TaskResult> {
    co_return Json(co_await run_blocking(c.app(), [] { return 7; }));
  });
  ASSERT_TRUE(reply->wait());
  EXPECT_EQ(reply->value(), 7);
  // Counted while `app` is still alive, so its pools still have their threads.
  EXPECT_GT(thread_count(), before);
}

}  // namespace
}  // namespace deskview
