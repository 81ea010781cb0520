#include "boot_language.hpp"

#include <cstdint>
#include <vector>

#include "orvel/platform/process.hpp"
#include "orvel/platform/unicode.hpp"

namespace orvel::shell {
namespace {

std::vector<std::string> publisher_candidates(const std::optional<std::string>& publisher,
                                              std::string_view identifier) {
  std::vector<std::string> candidates;
  if (publisher) candidates.push_back(*publisher);
  if (const auto first_dot = identifier.find('.'); first_dot != std::string_view::npos) {
    const std::string_view rest = identifier.substr(first_dot + 1);
    candidates.emplace_back(rest.substr(0, rest.find('.')));
  }
  return candidates;
}

// The last piece of `text` between White_Space characters, if any.
std::optional<std::u32string> last_piece(const std::u32string& text) {
  auto end = text.size();
  while (end > 0 && platform::is_white_space(text[end - 1])) --end;
  if (end == 0) return std::nullopt;
  auto begin = end;
  while (begin > 0 && !platform::is_white_space(text[begin - 1])) --begin;
  return text.substr(begin, end - begin);
}

// An optional '+', then one or more ASCII digits, nothing else, at most 4294967295.
std::optional<std::uint32_t> parse_u32(std::u32string_view text) {
  if (!text.empty() && text.front() == U'+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char32_t c : text) {
    if (c < U'0' || c > U'9') return std::nullopt;
    value = value * 10 + (c - U'0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> installer_language(const std::string& key) {
  const platform::ProcessSpec spec{
      .program = "reg",
      .args = {"query", key, "/v", "Installer Language"},
      .stdin_mode = platform::Stdio::Null,
      .stdout_mode = platform::Stdio::Capture,
      .stderr_mode = platform::Stdio::Capture,
      .no_console_window = true,
  };
  // Whatever reg's exit status says, only its output counts.
  const auto ran = platform::run_and_wait(spec);
  if (!ran) return std::nullopt;
  const auto piece = last_piece(platform::decode_utf8_lossy(ran->out));
  if (!piece) return std::nullopt;
  return parse_u32(*piece);
}

}  // namespace

std::string boot_language(const std::optional<std::string>& publisher, std::string_view identifier,
                          const std::optional<std::string>& product_name) {
  const std::string product = product_name.value_or("");
  for (const std::string& candidate : publisher_candidates(publisher, identifier)) {
    const auto langid = installer_language("HKCU\\Software\\" + candidate + "\\" + product);
    if (!langid) continue;
    // The first number ends the search, whether or not it names a language we know.
    switch (*langid & 0x3FF) {
      case 0x29:
        return "fa";
      case 0x09:
        return "en";
      case 0x01:
        return "ar";
      default:
        return "";
    }
  }
  return "";
}

}  // namespace orvel::shell
