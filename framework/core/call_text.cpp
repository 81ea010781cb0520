#include "call_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "orvel/platform/unicode.hpp"

namespace deskview::detail {
namespace {

constexpr std::string_view base64_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One "<length>:<text>" field at the start of `rest`, which moves past it.
std::optional<std::string_view> field(std::string_view& rest) {
  std::size_t units = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), units);
  if (error != std::errc() || end == rest.data() + rest.size() || *end != ':') return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  auto size = orvel::platform::utf8_size_of_utf16_units(rest, units);
  if (!size) return std::nullopt;
  std::string_view text = rest.substr(0, *size);
  rest.remove_prefix(*size);
  return text;
}

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
  if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return value;
}

bool is_high(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The JSON text with each escaped lone surrogate written as U+FFFD: the parser refuses them,
// and a script string may hold them.
std::string mend_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') in_string = !in_string;
    if (!in_string || c != '\\' || i + 1 >= text.size()) {
      out += c;
      ++i;
      continue;
    }
    const auto unit = text[i + 1] == 'u' ? hex4(text, i + 2) : std::nullopt;
    if (!unit) {  // another escape, kept as it is
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (is_high(*unit) && i + 12 <= text.size() && text.substr(i + 6, 2) == "\\u") {
      if (auto next = hex4(text, i + 8); next && is_low(*next)) {
        out.append(text.substr(i, 12));
        i += 12;
        continue;
      }
    }
    out.append(is_high(*unit) || is_low(*unit) ? std::string_view("\\ufffd") : text.substr(i, 6));
    i += 6;
  }
  return out;
}

}  // namespace

std::optional<std::string_view> call_key(std::string_view text) {
  return field(text);
}

std::optional<CallText> parse_call_text(std::string_view text) {
  CallText call;
  auto key = field(text);
  if (!key) return std::nullopt;
  auto command = field(text);
  if (!command || text.empty()) return std::nullopt;
  call.key = *key;
  call.command = *command;
  call.kind = text.front();
  call.args = text.substr(1);
  return call;
}

std::string make_call_text(std::string_view key, std::string_view command, const Payload& payload) {
  const auto* bytes = std::get_if<Bytes>(&payload);
  const std::string args = bytes ? encode_base64(*bytes) : std::get<Json>(payload).dump();
  return std::to_string(orvel::platform::utf16_length(key)) + ":" + std::string(key) +
         std::to_string(orvel::platform::utf16_length(command)) + ":" + std::string(command) +
         (bytes ? base64_args : json_args) + args;
}

std::optional<Payload> decode_args(char kind, std::string_view args) {
  if (kind == base64_args) {
    auto bytes = decode_base64(args);
    if (!bytes) return std::nullopt;
    return Payload(std::move(*bytes));
  }
  if (kind != json_args) return std::nullopt;
  if (args == "{}") return Payload(Json::object());  // a call without arguments
  Json value = args.find("\\u") == std::string_view::npos
                   ? Json::parse(args, nullptr, false)
                   : Json::parse(mend_lone_surrogates(args), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return Payload(std::move(value));
}

std::optional<Bytes> decode_base64(std::string_view text) {
  static const auto values = [] {
    std::array<int, 256> v{};
    v.fill(-1);
    for (std::size_t i = 0; i < base64_alphabet.size(); ++i)
      v[static_cast<unsigned char>(base64_alphabet[i])] = static_cast<int>(i);
    return v;
  }();
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return std::nullopt;
  Bytes out;
  out.reserve(text.size() * 3 / 4);
  unsigned bits = 0;
  int held = 0;
  for (const char c : text) {
    const int v = values[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> held) & 0xff));
    }
  }
  return out;
}

std::string encode_base64(const Bytes& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned chunk = unsigned(bytes[i]) << 16;
    if (n > 1) chunk |= unsigned(bytes[i + 1]) << 8;
    if (n > 2) chunk |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? base64_alphabet[(chunk >> (18 - 6 * k)) & 0x3f] : '=';
  }
  return out;
}

}  // namespace deskview::detail
