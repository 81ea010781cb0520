#include "wide.hpp"

#include "orvel/platform/unicode.hpp"

namespace orvel::platform::win32 {
namespace {

bool is_high(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(wchar_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Appends `c` in UTF-8 form, surrogates included (only to_wtf8 passes one).
void append_generalised(std::string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    return;
  }
  append_utf8(out, c);
}

// Walks `text` by code point; false from `emit` stops the walk.
template <class Emit>
bool each_code_point(std::wstring_view text, Emit emit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (is_high(c) && i + 1 < text.size() && is_low(text[i + 1])) {
      const char32_t cp =
          0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
      if (!emit(cp, false)) return false;
    } else if (!emit(static_cast<char32_t>(c), is_high(c) || is_low(c))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::wstring to_wide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const char32_t c : decode_utf8_lossy(text)) {
    if (c >= 0x10000) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

std::optional<std::string> to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  const bool whole = each_code_point(text, [&out](char32_t c, bool lone) {
    if (lone) return false;
    append_utf8(out, c);
    return true;
  });
  if (!whole) return std::nullopt;
  return out;
}

std::string to_wtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  each_code_point(text, [&out](char32_t c, bool) {
    append_generalised(out, c);
    return true;
  });
  return out;
}

std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view text(buffer != nullptr ? buffer : L"", length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  std::string message = to_wtf8(text);
  if (buffer != nullptr) ::LocalFree(buffer);
  if (message.empty()) message = "system error " + std::to_string(code);
  return message;
}

}  // namespace orvel::platform::win32
