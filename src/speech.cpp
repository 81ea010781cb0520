#include "speech.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "orvel/platform/process.hpp"
#include "orvel/platform/unicode.hpp"

namespace orvel::shell {
namespace {

using platform::ProcessSpec;
using platform::Stdio;

constexpr std::string_view SPD_SAY = "spd-say";
constexpr float MIN_RATE = 0.1f;
constexpr float MAX_RATE = 2.0f;
constexpr float DEFAULT_RATE = 1.0f;

// The prefix of `text` holding at most `max` scalar values (counted by their lead bytes).
std::string_view cut_scalars(std::string_view text, std::size_t max) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if ((byte & 0xC0) == 0x80) continue;
    if (count == max) return text.substr(0, pos);
    ++count;
  }
  return text;
}

// The primary subtag: "fa-IR" and "fa_IR" give "fa".
std::string_view primary_language(std::string_view lang) {
  return lang.substr(0, lang.find_first_of("-_"));
}

// Outcome ignored: a failed stop must not keep new speech from starting.
void run_stop() {
  ProcessSpec spec;
  spec.program = SPD_SAY;
  spec.args = {"-C"};
  (void)platform::run_and_wait(spec);
}

}  // namespace

std::optional<std::string> find_spd_say() {
  ProcessSpec spec;
  spec.program = "which";
  spec.args = {std::string(SPD_SAY)};
  spec.stdout_mode = Stdio::Null;
  spec.stderr_mode = Stdio::Null;
  const auto result = platform::run_and_wait(spec);
  if (!result || result->exit_code != 0) return std::nullopt;
  return std::string(SPD_SAY);
}

bool tts_available() {
  static const bool available = find_spd_say().has_value();
  return available;
}

void tts_stop() {
  if (find_spd_say()) run_stop();
}

std::expected<void, std::string> tts_speak(std::string_view text,
                                           const std::optional<std::string>& lang,
                                           std::optional<float> rate) {
  if (!find_spd_say()) return std::unexpected(std::string(NO_TTS_BACKEND_TEXT));
  const std::string_view cut = cut_scalars(text, TTS_MAX_CHARS);
  if (platform::trim_white_space(cut).empty()) return {};
  run_stop();

  ProcessSpec spec;
  spec.program = SPD_SAY;
  spec.args = {"-r", std::to_string(spd_say_rate(rate.value_or(DEFAULT_RATE)))};
  if (lang) {
    spec.args.emplace_back("-l");
    spec.args.emplace_back(primary_language(*lang));
  }
  // The text may begin with '-'; after the marker the tool never reads it as an option.
  spec.args.emplace_back("--");
  spec.args.emplace_back(cut);
  spec.stdout_mode = Stdio::Null;
  spec.stderr_mode = Stdio::Null;
  if (auto started = platform::spawn_detached(spec); !started) {
    return std::unexpected(started.error().message());
  }
  return {};
}

std::int32_t spd_say_rate(float rate) {
  // fmax/fmin rather than std::clamp: a NaN rate takes the lower bound instead of passing on.
  const float r = std::fmin(MAX_RATE, std::fmax(MIN_RATE, rate));
  const float difference = r - 1.0f;
  const float x = difference * 100.0f;
  const float rounded = std::round(x);
  if (std::isnan(rounded)) return 0;
  return static_cast<std::int32_t>(std::clamp(rounded, -100.0f, 100.0f));
}

}  // namespace orvel::shell
