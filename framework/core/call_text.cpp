#include "call_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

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

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skip_space(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_json_space(text[at])) ++at;
}

// Eight bytes at a time, as a string argument can be megabytes: a word's high bits flag a byte
// of 0x80 or more, and, when there is none, a byte below 0x20 or equal to a backslash.
bool printable_ascii_without_backslash(std::string_view text) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  std::uint64_t flags = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t backslash = word ^ (ones * '\\');
    flags |= word | ((word - ones * 0x20) & ~word) | ((backslash - ones) & ~backslash);
  }
  if ((flags & highs) != 0) return false;
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x80 || byte == '\\') return false;
  }
  return true;
}

// A string of printable ASCII without escapes at `at`, which moves past its closing quote.
std::optional<std::string_view> plain_string(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  const std::size_t close = text.find('"', at + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inside = text.substr(at + 1, close - at - 1);
  if (!printable_ascii_without_backslash(inside)) return std::nullopt;
  at = close + 1;
  return inside;
}

// The arguments most calls carry, one object whose values are plain strings, read without the
// general parser, which takes milliseconds over a megabyte of text. Any other text gives
// nothing and goes to the parser, so what is read, and what is refused, stays the parser's.
std::optional<Json> plain_string_object(std::string_view text) {
  std::size_t at = 0;
  skip_space(text, at);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  ++at;
  Json object = Json::object();
  skip_space(text, at);
  if (at < text.size() && text[at] == '}') {
    ++at;
  } else {
    for (;;) {
      const auto key = plain_string(text, at);
      if (!key) return std::nullopt;
      skip_space(text, at);
      if (at >= text.size() || text[at] != ':') return std::nullopt;
      ++at;
      skip_space(text, at);
      const auto value = plain_string(text, at);
      if (!value) return std::nullopt;
      object[std::string(*key)] = std::string(*value);  // a repeated key: the last one holds
      skip_space(text, at);
      if (at < text.size() && text[at] == ',') {
        ++at;
        skip_space(text, at);
        continue;
      }
      if (at >= text.size() || text[at] != '}') return std::nullopt;
      ++at;
      break;
    }
  }
  skip_space(text, at);
  if (at != text.size()) return std::nullopt;
  return object;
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
  if (auto plain = plain_string_object(args)) return Payload(std::move(*plain));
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
