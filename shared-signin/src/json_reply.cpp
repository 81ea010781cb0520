#include "json_reply.hpp"

namespace orvel::signin {

namespace {

// True when `text` opens arrays and objects less deep than the limit. Checked before parsing so
// that a hostile body never builds a deep tree.
bool json_nesting_allowed(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth >= JSON_REPLY_MAX_DEPTH) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::expected<nlohmann::json, NetError> read_json_reply(HttpAnswer answer) {
  const int status = answer.status();
  if (status == 401 || status == 403) return std::unexpected(NetError::Refused);
  if (status < 200 || status > 299) return std::unexpected(NetError::Unavailable);
  auto body = std::move(answer).read_body();
  // The parser would skip a byte-order mark, and it takes a NUL for the end of its input, so the
  // bytes after one would go unread. No JSON text holds a raw NUL.
  if (!body || body->starts_with("\xEF\xBB\xBF") || body->find('\0') != std::string::npos ||
      !json_nesting_allowed(*body)) {
    return std::unexpected(NetError::BadReply);
  }
  // Strict: white space only around the value; within an object the last duplicate key wins.
  auto value = nlohmann::json::parse(*body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(NetError::BadReply);
  return value;
}

}  // namespace orvel::signin
