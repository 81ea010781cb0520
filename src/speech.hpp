// Text-to-speech through the command-line tool "spd-say", found through the search path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::shell {

// Unicode scalar values of a text kept for speaking.
inline constexpr std::size_t TTS_MAX_CHARS = 400;
inline constexpr std::string_view NO_TTS_BACKEND_TEXT = "no tts backend";

// "spd-say" when "which" finds it, else nothing. Runs "which" each time.
[[nodiscard]] std::optional<std::string> find_spd_say();

// Whether a speech back end exists. Probes once per process; later calls repeat that answer.
[[nodiscard]] bool tts_available();

// Silences speech in progress, when there is a back end.
void tts_stop();

// Starts speaking the first TTS_MAX_CHARS of `text` in the background. Fails with
// NO_TTS_BACKEND_TEXT, or with the system's text when the speech process cannot be started.
[[nodiscard]] std::expected<void, std::string> tts_speak(std::string_view text,
                                                         const std::optional<std::string>& lang,
                                                         std::optional<float> rate);

// The "-r" value of "spd-say" (-100..100) for a rate where 1.0 is normal speed.
[[nodiscard]] std::int32_t spd_say_rate(float rate);

}  // namespace orvel::shell
