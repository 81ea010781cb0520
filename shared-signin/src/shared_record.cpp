#include <orvel/signin/shared_record.hpp>

#include <orvel/signin/time.hpp>

namespace orvel::signin {

namespace {

constexpr std::size_t USER_ID_MAX = 64;
constexpr std::size_t REFRESH_TOKEN_MIN = 16;
constexpr std::size_t REFRESH_TOKEN_MAX = 4096;

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += HEX[byte >> 4];
          out += HEX[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

bool token_chars_valid(std::string_view text) {
  for (char c : text) {
    if (ascii_alnum(c)) continue;
    switch (c) {
      case '+':
      case '-':
      case '.':
      case '/':
      case '=':
      case '_':
      case '~':
        continue;
      default:
        return false;
    }
  }
  return true;
}

bool user_id_valid(std::string_view user_id) {
  if (user_id.empty() || user_id.size() > USER_ID_MAX) return false;
  for (char c : user_id) {
    if (!ascii_alnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

bool refresh_token_valid(std::string_view refresh_token) {
  return refresh_token.size() >= REFRESH_TOKEN_MIN && refresh_token.size() <= REFRESH_TOKEN_MAX &&
         token_chars_valid(refresh_token);
}

std::optional<SharedRecord> new_shared_record(std::string_view user_id,
                                              std::string_view refresh_token) {
  if (!user_id_valid(user_id) || !refresh_token_valid(refresh_token)) return std::nullopt;
  return SharedRecord{SHARED_RECORD_VERSION, std::string(user_id), std::string(refresh_token),
                      now_ms()};
}

std::string shared_record_json(const SharedRecord& record) {
  std::string out;
  out.reserve(64 + record.user_id.size() + record.refresh_token.size());
  out += "{\"v\":";
  out += std::to_string(record.v);
  out += ",\"user_id\":";
  append_json_string(out, record.user_id);
  out += ",\"refresh_token\":";
  append_json_string(out, record.refresh_token);
  out += ",\"updated_at\":";
  out += std::to_string(record.updated_at);
  out += '}';
  return out;
}

}  // namespace orvel::signin
