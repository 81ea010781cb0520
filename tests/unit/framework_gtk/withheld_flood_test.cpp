// A page that posts forged calls without end: each goes unanswered, and the memory held for them
// stays bounded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "child_app.hpp"
#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/window_builder.hpp"

namespace deskview {
namespace {

// Posts in batches, each followed by a real call: calls are handled in order, so its answer
// means the batch has been handled too.
const char* const page = R"(<!doctype html><html><body><script>
(async () => {
  const channel = window.webkit.messageHandlers.deskview;
  const rss = () => window.__DESKVIEW__.core.invoke('rss');
  const flood = async (count) => {
    for (let done = 0; done < count; done += 10000) {
      for (let i = 0; i < 10000; i++) {
        channel.postMessage(i % 2 ? '5:wrong4:echoj{}' : 'forged').catch(() => {});
      }
      await rss();
    }
  };
  await flood(100000);
  const before = await rss();
  await flood(900000);
  const after = await rss();
  await window.__DESKVIEW__.core.invoke('report', { before, after });
})();
</script></body></html>)";

// The resident set of this process in KiB.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

[[noreturn]] void run_app(const std::filesystem::path& report) {
  AppContext context;
  context.assets = std::make_unique<testing::SinglePage>(page);
  testing::allow_local(context, {"rss", "report"});
  AppBuilder builder;
  builder.invoke_handler([report](Invoke call) {
    if (call.command() == "report") {
      testing::answer_report(call, report);
    } else {
      call.resolve(resident_kib());
    }
    return true;
  });
  testing::open_main_page(builder);
  testing::run_child_app(builder, std::move(context));
}

TEST(GtkWithheldReplies, AMillionForgedPostsLeaveTheMemoryFlat) {
  ORVEL_NEEDS(std::getenv("DISPLAY"), "needs a display (tests/support/sandbox-run)");
  const Json r = testing::run_in_child("withheld-flood", run_app);
  ASSERT_FALSE(r.is_discarded());
  const long before = r["before"].get<long>(), after = r["after"].get<long>();
  // Unbounded, 900,000 more held replies are over 300 MiB; the engine's own heap moves by up to
  // about 9 MiB between the two readings on a loaded machine.
  EXPECT_LT(after - before, 16 * 1024)
      << "RSS " << before << " KiB after 100,000 posts, " << after << " KiB after 1,000,000";
}

}  // namespace
}  // namespace deskview
