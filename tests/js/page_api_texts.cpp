// Writes the texts the native side gives the page API: the injected script, the invoke key, a
// resolved and a rejected reply envelope and an event's delivery script, all carrying hostile
// text. The page API's node tests read them; a build step runs this.
// Usage: page_api_texts <out.json>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "../unit/framework/test_app.hpp"

namespace {

using namespace deskview;

const std::string hostile =
    "</script><script>alert(1)</script>\"'));alert(1);//\u2028\\ \"));alert(2);//";

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

Json page_api_texts() {
  AppBuilder builder;
  builder.invoke_handler([](Invoke call) {
    call.resolve(Json{{"text", hostile}, {"n", 1}});
    return true;
  });
  App app = testing::build_app(std::move(builder),
                               testing::context_allowing({"echo", "plugin:event|listen"}));
  const Window w = testing::open_window(app, "main");
  const std::string key = headless::invoke_key(app);

  auto ok = headless::page_call(w, key, "echo");
  require(ok != nullptr, "the echo call got no reply");
  auto err = headless::make_invoke(app, {.window = w, .command = "echo"});
  err.invoke.reject(hostile);
  auto listen = headless::page_call(w, key, "plugin:event|listen",
                                    Json{{"event", "progress"}, {"handler", 1}});
  require(listen && listen->ok(), "the listen call was not granted");
  app.emit("progress", Json{{"text", hostile}});
  const auto rec = headless::record(w).value();
  require(rec.evals.size() == 1, "the event was not delivered by exactly one script");
  require(!rec.page_scripts.empty(), "the window has no page script");

  return Json{{"hostile", hostile},
              {"page_script", rec.page_scripts.at(0)},
              {"key", key},
              {"ok_envelope", ok->envelope()},
              {"err_envelope", err.reply->envelope()},
              {"delivery_script", rec.evals[0]}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: page_api_texts <out.json>\n", stderr);
    return 2;
  }
  try {
    const std::string text = page_api_texts().dump();
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    out.close();
    require(static_cast<bool>(out), "the output file could not be written");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "page_api_texts: %s\n", e.what());
    return 1;
  }
  return 0;
}
