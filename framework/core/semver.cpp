// Semantic versions: strict parsing and precedence.
#include <algorithm>
#include <charconv>

#include "deskview/context.hpp"

namespace deskview {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, is_digit);
}

std::expected<std::uint64_t, std::string> parse_core_number(std::string_view s,
                                                            std::string_view what) {
  if (!is_numeric(s)) return std::unexpected("invalid " + std::string(what) + " number");
  if (s.size() > 1 && s.front() == '0')
    return std::unexpected(std::string(what) + " number has a leading zero");
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size())
    return std::unexpected(std::string(what) + " number is too large");
  return value;
}

// Dot-separated identifiers; numeric pre-release identifiers may not have leading zeros.
std::expected<void, std::string> check_identifiers(std::string_view s, bool pre_release) {
  const std::string what = pre_release ? "pre-release" : "build metadata";
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view id =
        s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (id.empty()) return std::unexpected("empty " + what + " identifier");
    if (!std::ranges::all_of(id, is_identifier_char))
      return std::unexpected("invalid character in " + what);
    if (pre_release && is_numeric(id) && id.size() > 1 && id.front() == '0')
      return std::unexpected("pre-release identifier has a leading zero");
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? s.npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Numeric identifiers rank below alphanumeric ones; numbers compare by value (no leading zeros,
// so a longer one is larger, which also holds beyond 64 bits).
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_num = is_numeric(a), b_num = is_numeric(b);
  if (a_num && b_num) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() <=> b.pre_release.empty();
  const auto ids_a = split_dots(a.pre_release), ids_b = split_dots(b.pre_release);
  const std::size_t n = std::min(ids_a.size(), ids_b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = compare_identifier(ids_a[i], ids_b[i]); c != 0) return c;
  return ids_a.size() <=> ids_b.size();
}

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::string_view rest = text;
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build_metadata = rest.substr(plus + 1);
    if (auto ok = check_identifiers(v.build_metadata, false); !ok)
      return std::unexpected(ok.error());
    rest = rest.substr(0, plus);
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre_release = rest.substr(dash + 1);
    if (auto ok = check_identifiers(v.pre_release, true); !ok) return std::unexpected(ok.error());
    rest = rest.substr(0, dash);
  }
  const auto parts = split_dots(rest);
  if (parts.size() != 3) return std::unexpected("expected major.minor.patch");
  constexpr std::string_view names[] = {"major", "minor", "patch"};
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = parse_core_number(parts[i], names[i]);
    if (!n) return std::unexpected(n.error());
    *fields[i] = *n;
  }
  return v;
}

}  // namespace deskview
