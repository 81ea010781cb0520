// The speech commands as the page calls them: argument decoding around the speech back end.
#pragma once

#include "deskview/async.hpp"
#include "deskview/invoke.hpp"

namespace orvel::shell {

[[nodiscard]] deskview::TaskResult tts_stop_command(deskview::Invoke& call);
[[nodiscard]] deskview::TaskResult tts_speak_command(deskview::Invoke& call);
[[nodiscard]] deskview::TaskResult tts_available_command(deskview::Invoke& call);

}  // namespace orvel::shell
