#include "speech_commands.hpp"

#include "deskview/args.hpp"
#include "speech.hpp"

namespace orvel::shell {

namespace args = deskview::args;

deskview::TaskResult tts_stop_command(deskview::Invoke&) {
  tts_stop();
  return nullptr;
}

deskview::TaskResult tts_speak_command(deskview::Invoke& call) {
  auto decoded =
      args::read(call, args::Text{"text"}, args::OptionalText{"lang"}, args::OptionalF32{"rate"});
  if (!decoded) return std::unexpected(decoded.error());
  auto& [text, lang, rate] = *decoded;
  if (auto spoken = tts_speak(text, lang, rate); !spoken) return std::unexpected(spoken.error());
  return nullptr;
}

deskview::TaskResult tts_available_command(deskview::Invoke&) {
  return tts_available();
}

}  // namespace orvel::shell
