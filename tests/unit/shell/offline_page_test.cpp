/*
 * Checks escape_html and offline_page as plain text functions first, then a headless application
 * that should show the page when the main window fails to load. Those tests raise load and
 * navigation events by hand and read the outcome from the window's record. Pending work has to run
 * before a record is read, or it may lack the effect of the event.
 */
#include "offline_page.hpp"

#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace orvel::shell {
namespace {

namespace headless = deskview::headless;
using deskview::WebErrorStatus;

TEST(EscapeHtml, FourPassesInOrderTheApostropheKept) {
  // The ampersand has to be replaced first. If it came after "<", that would become "&lt;" and
  // then "&amp;lt;". An input that already reads "&lt;" must become "&amp;lt;", so that it
  // displays as it was typed.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Tarnel", "Tarnel"},
      {"a&b", "a&amp;b"},
      {"&lt;", "&amp;lt;"},
      {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"it's", "it's"},
      {"تارنل & <Tarnel>", "تارنل &amp; &lt;Tarnel&gt;"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_html(text), escaped) << text;
}

TEST(OfflinePage, TheWholeTextForATitleAStatusAndAnAddress) {
  const std::string expected =
      "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
      "<title>A&amp;B &lt;T&gt;</title><style>\n"
      "html,body{margin:0;height:100%;background:#0b1220;color:#e6edf6;"
      "font-family:Vazirmatn,\"Segoe UI\",Tahoma,sans-serif}\n"
      "main{min-height:100%;display:flex;flex-direction:column;align-items:center;"
      "justify-content:center;gap:14px;padding:24px;text-align:center}\n"
      "h1{font-size:22px;margin:0}p{margin:0;color:#9fb0c8;line-height:1.9;max-width:520px}"
      ".en{direction:ltr;font-size:13px;color:#7f8ea6}\n"
      "button{margin-top:8px;padding:10px 26px;border-radius:12px;border:0;background:#2f8f5b;"
      "color:#fff;font-size:15px;cursor:pointer}\n"
      "small{color:#56657d;direction:ltr}\n"
      "</style></head><body><main>\n"
      "<div style=\"font-size:44px\">\xF0\x9F\x93\xA1</div>\n"
      "<h1>A&amp;B &lt;T&gt;</h1>\n"
      "<p>به کارسازِ اورول دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره "
      "می‌کوشیم.</p>\n"
      "<p class=\"en\">The Orvel server cannot be reached. Check the internet connection — we "
      "retry every 10 seconds.</p>\n"
      "<button id=\"r\">دوباره بکوش · Retry</button>\n"
      "<small>\xDA\xA9\xD8\xAF\xD9\x90 \xD8\xAE\xD8\xB7\xD8\xA7 \xC2\xB7 error 13</small>\n"
      "</main><script>\n"
      "var U=\"https://app.example.test/app?a=1&b=\\u{3c}/script>\";"
      "function go(){location.replace(U);}\n"
      "document.getElementById('r').onclick=go;setInterval(go,10000);\n"
      "</script></body></html>";
  EXPECT_EQ(offline_page("A&B <T>", 13, "https://app.example.test/app?a=1&b=</script>"), expected);
  // The Persian line's last word joins its first two letters with a zero-width non-joiner.
  EXPECT_NE(expected.find("\xD9\x85\xDB\x8C\xE2\x80\x8C\xDA\xA9"), std::string::npos);
}

TEST(OfflinePage, ErrorLineIsASignedNumber) {
  // The space in front and the tag behind pin the whole number, so 10 would not pass for 0.
  EXPECT_NE(offline_page("T", 0, "https://a.test/").find(" error 0</small>"), std::string::npos);
  EXPECT_NE(offline_page("T", -2, "https://a.test/").find(" error -2</small>"), std::string::npos);
}

class OfflinePageInMain : public test::ShellApp {
 protected:
  // Returns a copy taken after the pending work has run. It does not follow later events, so call
  // it again after each one.
  headless::WindowRecord main_record() {
    headless::run_pending(*app_);
    return *headless::record(*app_->window("main"));
  }
};

TEST_F(OfflinePageInMain, AFailedNavigationShowsThePageAtAboutBlankWithTheStartAddress) {
  EXPECT_EQ(main_record().load_failure_handlers, 1);
  auto main = *app_->window("main");
  // The address that fails is not the start address. The page must carry start_ for its retry, and
  // nothing of the failed address may appear in it.
  headless::load_failed(main, {.uri = "https://" + host_ + "/handoff?ticket=x",
                               .status = WebErrorStatus::CannotConnect});
  auto rec = main_record();
  ASSERT_EQ(rec.html_pages.size(), 1u);
  EXPECT_TRUE(rec.alternate_pages.empty()) << "never on the failed address as base";
  EXPECT_EQ(rec.html_pages[0], offline_page("Tarnel", 12, start_));
  EXPECT_EQ(rec.html_pages[0].find("handoff"), std::string::npos);
}

TEST_F(OfflinePageInMain, CancelledOrReplacedNavigationsShowNothing) {
  auto main = *app_->window("main");
  // The cancelled flag and the OperationCanceled status each suffice to keep the page away, so
  // they are tried alone and then together.
  headless::load_failed(main, {.uri = start_, .cancelled = true});
  headless::load_failed(main, {.uri = start_, .status = WebErrorStatus::OperationCanceled});
  headless::load_failed(
      main, {.uri = start_, .cancelled = true, .status = WebErrorStatus::OperationCanceled});
  EXPECT_TRUE(main_record().html_pages.empty());
}

TEST_F(OfflinePageInMain, ThePageAtAboutBlankIsGrantedNoCommand) {
  auto main = *app_->window("main");
  // about:blank is where the offline page is shown, so its own script runs under this address and
  // must get no command either.
  headless::page_navigated(main, "about:blank");
  for (const char* command : {"orvel_window_ctl", "orvel_open_window", "tts_available"}) {
    // The arguments do not have to suit each command, since the expected reply is the refusal by
    // name.
    auto reply = call(main, command, deskview::Json{{"op", "size"}});
    EXPECT_FALSE(reply->ok()) << command;
    EXPECT_EQ(reply->value(), std::string("Command ") + command + " not allowed by ACL");
  }
}

TEST(OfflinePageSetup, OnlyForAnHttpStartAddressAndOnlyInMain) {
  orvel::test::ScopedEnv env("ORVEL_SHARED_SIGNIN", "0");
  // The second address differs in the case of its scheme. It does not begin with a lower-case
  // "http", so no load failure handler is installed for it and the count stays 0.
  for (const auto& [start, handlers] :
       {std::pair<std::string, int>{std::string(settings::START_ADDRESS), 1},
        std::pair<std::string, int>{"HTTPS://" + std::string(settings::APP_HOST) + "/", 0}}) {
    auto app = test::build_shell_app(start);
    // Keeps what setup writes to standard error out of the test output; the capture is ended right
    // after, and its text is dropped.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(headless::run_setup(app).has_value());
    testing::internal::GetCapturedStderr();
    headless::run_pending(app);
    EXPECT_EQ(headless::record(*app.window("main"))->load_failure_handlers, handlers) << start;
  }
}

}  // namespace
}  // namespace orvel::shell
