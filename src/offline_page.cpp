#include "offline_page.hpp"

#include <array>
#include <utility>

#include "script_quote.hpp"

namespace orvel::shell {

namespace {

constexpr std::string_view ERROR_LINE = "کدِ خطا · error ";

// Replaces every `from` by `to`, left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos;
       at = hit + from.size()) {
    out.append(text.substr(at, hit - at));
    out.append(to);
  }
  out.append(text.substr(at));
  return out;
}

// The start address as a script string that can end neither the string nor the script element.
std::string retry_literal(std::string_view start_address) {
  return replace_all(quote_script_string(start_address), "<", "\\u{3c}");
}

}  // namespace

std::string escape_html(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> passes{{
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\"", "&quot;"},
  }};
  std::string out(text);
  for (const auto& [from, to] : passes) out = replace_all(out, from, to);
  return out;
}

std::string offline_page(std::string_view product_title, int status,
                         std::string_view retry_address) {
  const std::string title = escape_html(product_title);
  const std::string error_line = escape_html(std::string(ERROR_LINE) + std::to_string(status));
  std::string page;
  page +=
      "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
  page += "<title>" + title + "</title><style>\n";
  page +=
      "html,body{margin:0;height:100%;background:#0b1220;color:#e6edf6;"
      "font-family:Vazirmatn,\"Segoe UI\",Tahoma,sans-serif}\n";
  page +=
      "main{min-height:100%;display:flex;flex-direction:column;align-items:center;"
      "justify-content:center;gap:14px;padding:24px;text-align:center}\n";
  page +=
      "h1{font-size:22px;margin:0}p{margin:0;color:#9fb0c8;line-height:1.9;max-width:520px}"
      ".en{direction:ltr;font-size:13px;color:#7f8ea6}\n";
  page +=
      "button{margin-top:8px;padding:10px 26px;border-radius:12px;border:0;"
      "background:#2f8f5b;color:#fff;font-size:15px;cursor:pointer}\n";
  page += "small{color:#56657d;direction:ltr}\n";
  page += "</style></head><body><main>\n";
  page += "<div style=\"font-size:44px\">\U0001F4E1</div>\n";
  page += "<h1>" + title + "</h1>\n";
  page +=
      "<p>به کارسازِ اورول دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره "
      "می‌کوشیم.</p>\n";
  page +=
      "<p class=\"en\">The Orvel server cannot be reached. Check the internet connection — we "
      "retry every 10 seconds.</p>\n";
  page += "<button id=\"r\">دوباره بکوش · Retry</button>\n";
  page += "<small>" + error_line + "</small>\n";
  page += "</main><script>\n";
  page += "var U=" + retry_literal(retry_address) + ";function go(){location.replace(U);}\n";
  page += "document.getElementById('r').onclick=go;setInterval(go,10000);\n";
  page += "</script></body></html>";
  return page;
}

void render_offline_page(const OfflinePageCapture& capture, deskview::PlatformWebView& webview,
                         const deskview::LoadFailure& failure) {
  if (failure.cancelled || failure.status == deskview::WebErrorStatus::OperationCanceled) return;
  // At about:blank: the page holds no origin of the platform, so it reads none of the panel's
  // storage and is granted no command.
  webview.load_html(
      offline_page(capture.product_title, static_cast<int>(failure.status), capture.start_address));
}

void install_offline_page(OfflinePageCapture capture, deskview::PlatformWebView& webview) {
  webview.on_load_failed([capture = std::move(capture)](deskview::PlatformWebView& view,
                                                        const deskview::LoadFailure& failure) {
    render_offline_page(capture, view, failure);
  });
}

}  // namespace orvel::shell
