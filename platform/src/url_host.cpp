#include <algorithm>

#include "url_internal.hpp"

namespace orvel::platform::url_detail {
namespace {

using namespace std::string_view_literals;

constexpr ByteSet forbidden_host_chars = ByteSet{}.with("\0\t\n\r #/:<>?@[\\]^|"sv);

bool is_forbidden_host_char(char c) {
  auto b = static_cast<unsigned char>(c);
  return b < 0x80 && forbidden_host_chars.contains(b);
}

bool is_forbidden_domain_char(char c) {
  auto b = static_cast<unsigned char>(c);
  return b < 0x80 && (is_forbidden_host_char(c) || b <= 0x1F || b == '%' || b == 0x7F);
}

bool append_opaque_host(std::string& out, std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_char(c)) return false;
  }
  append_encoded(out, input, c0_control_set);
  return true;
}

bool append_domain(std::string& out, std::string_view input) {
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
  }
  std::size_t start = out.size();
  if (!append_domain_to_ascii(out, domain)) return false;
  std::string_view ascii = std::string_view(out).substr(start);
  for (char c : ascii) {
    if (is_forbidden_domain_char(c)) return false;
  }
  if (!ends_in_a_number(ascii)) return true;
  auto address = parse_ipv4(ascii);
  if (!address) return false;
  out.resize(start);
  append_ipv4(out, *address);
  return true;
}

}  // namespace

bool has_ace_label(std::string_view domain) {
  for (std::size_t start = 0; start <= domain.size();) {
    const std::size_t end = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, end - start);
    if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-') {
      return true;
    }
    start = end + 1;
  }
  return false;
}

bool append_host(std::string& out, std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return false;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return false;
    out += '[';
    append_ipv6(out, *address);
    out += ']';
    return true;
  }
  return special ? append_domain(out, input) : append_opaque_host(out, input);
}

}  // namespace orvel::platform::url_detail
