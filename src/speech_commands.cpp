#include "speech_commands.hpp"

#include "deskview/args.hpp"
#include "speech.hpp"

namespace orvel::shell {

deskview::TaskResult tts_stop_command(deskview::Invoke&) {
  tts_stop();
  return nullptr;
}

deskview::TaskResult tts_speak_command(deskview::Invoke& call) {
  auto text = deskview::args::text(call, "text");
  if (!text) return std::unexpected(text.error());
  auto lang = deskview::args::optional_text(call, "lang");
  if (!lang) return std::unexpected(lang.error());
  auto rate = deskview::args::optional_f32(call, "rate");
  if (!rate) return std::unexpected(rate.error());
  if (auto spoken = tts_speak(*text, *lang, *rate); !spoken) return std::unexpected(spoken.error());
  return nullptr;
}

deskview::TaskResult tts_available_command(deskview::Invoke&) {
  return tts_available();
}

}  // namespace orvel::shell
