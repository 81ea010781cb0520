// The strict reader of a stored record. Stored texts may come from any shell of the platform or
// any vault client, so everything beyond the record's own grammar is refused rather than
// guessed: one JSON value (object or array), exact integers, no trailing bytes.
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include <orvel/platform/unicode.hpp>
#include <orvel/signin/shared_record.hpp>

namespace orvel::signin {

namespace {

struct Number {
  std::string_view text;
  bool integer;  // no fraction, no exponent and not -0
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void skip_white_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  [[nodiscard]] bool at_end() const { return pos_ == text_.size(); }
  [[nodiscard]] char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  // Skips white space, then takes `c` when it comes next.
  bool take(char c) {
    skip_white_space();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  std::optional<std::string> string() {
    skip_white_space();
    if (peek() != '"') return std::nullopt;
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) return std::nullopt;
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      switch (text_[pos_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto unit = hex4();
          if (!unit) return std::nullopt;
          char32_t code = *unit;
          if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;  // lone trailing half
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") return std::nullopt;
            pos_ += 2;
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          }
          platform::append_utf8(out, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
  }

  // RFC 8259 number grammar.
  std::optional<Number> number() {
    skip_white_space();
    const std::size_t start = pos_;
    bool integer = true;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (peek() == '.') {
      ++pos_;
      integer = false;
      if (!digits()) return std::nullopt;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      integer = false;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!digits()) return std::nullopt;
    }
    const std::string_view text = text_.substr(start, pos_ - start);
    if (text == "-0") integer = false;
    return Number{text, integer};
  }

  // An integer token within the signed 64-bit range.
  std::optional<std::int64_t> int64() {
    auto n = number();
    if (!n || !n->integer) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(n->text.data(), n->text.data() + n->text.size(), value);
    if (ec != std::errc() || end != n->text.data() + n->text.size()) return std::nullopt;
    return value;
  }

  // Any one value, however deeply nested; iterative so that depth costs no stack.
  bool skip_value() {
    std::vector<char> open;  // the closing bracket of each open container
    for (;;) {
      // A value starts here.
      if (take('{')) {
        if (!take('}')) {
          if (!member_key()) return false;
          open.push_back('}');
          continue;
        }
      } else if (take('[')) {
        if (!take(']')) {
          open.push_back(']');
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // The value ended; close containers until another element follows.
      for (;;) {
        if (open.empty()) return true;
        if (take(',')) {
          if (open.back() == '}' && !member_key()) return false;
          break;
        }
        if (!take(open.back())) return false;
        open.pop_back();
      }
    }
  }

 private:
  bool digits() {
    const std::size_t start = pos_;
    while (peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  std::optional<char32_t> hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<char32_t>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return value;
  }

  bool member_key() { return string() && take(':'); }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool scalar() {
    skip_white_space();
    switch (peek()) {
      case '"':
        return string().has_value();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number().has_value();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

enum Field : std::size_t { V, USER_ID, REFRESH_TOKEN, UPDATED_AT, FIELD_COUNT };

// Reads the value of one field into `record`.
bool read_field(JsonReader& reader, Field field, SharedRecord& record) {
  switch (field) {
    case V: {
      auto v = reader.int64();
      if (!v || *v < 0 || *v > 255) return false;
      record.v = static_cast<std::uint8_t>(*v);
      return true;
    }
    case USER_ID:
    case REFRESH_TOKEN: {
      auto text = reader.string();
      if (!text) return false;
      (field == USER_ID ? record.user_id : record.refresh_token) = std::move(*text);
      return true;
    }
    case UPDATED_AT: {
      auto at = reader.int64();
      if (!at) return false;
      record.updated_at = *at;
      return true;
    }
    case FIELD_COUNT:
      break;
  }
  return false;
}

std::optional<Field> field_of(std::string_view key) {
  if (key == "v") return V;
  if (key == "user_id") return USER_ID;
  if (key == "refresh_token") return REFRESH_TOKEN;
  if (key == "updated_at") return UPDATED_AT;
  return std::nullopt;
}

bool read_object(JsonReader& reader, SharedRecord& record) {
  bool seen[FIELD_COUNT] = {};
  if (!reader.take('}')) {
    do {
      auto key = reader.string();
      if (!key || !reader.take(':')) return false;
      auto field = field_of(*key);
      if (!field) {
        if (!reader.skip_value()) return false;
        continue;
      }
      if (seen[*field] || !read_field(reader, *field, record)) return false;
      seen[*field] = true;
    } while (reader.take(','));
    if (!reader.take('}')) return false;
  }
  return seen[V] && seen[USER_ID] && seen[REFRESH_TOKEN];
}

bool read_array(JsonReader& reader, SharedRecord& record) {
  std::size_t count = 0;
  if (!reader.take(']')) {
    do {
      if (count == FIELD_COUNT || !read_field(reader, static_cast<Field>(count), record)) {
        return false;
      }
      ++count;
    } while (reader.take(','));
    if (!reader.take(']')) return false;
  }
  return count >= UPDATED_AT;
}

std::optional<SharedRecord> decode(std::string_view text) {
  if (!platform::is_valid_utf8(text)) return std::nullopt;
  JsonReader reader(text);
  SharedRecord record;
  record.updated_at = 0;
  bool ok = false;
  if (reader.take('{')) {
    ok = read_object(reader, record);
  } else if (reader.take('[')) {
    ok = read_array(reader, record);
  }
  if (!ok) return std::nullopt;
  reader.skip_white_space();
  if (!reader.at_end()) return std::nullopt;
  return record;
}

}  // namespace

std::optional<SharedRecord> shared_record_from_json(std::string_view text) {
  auto record = decode(text);
  if (!record || record->v != SHARED_RECORD_VERSION || !user_id_valid(record->user_id) ||
      !refresh_token_valid(record->refresh_token)) {
    return std::nullopt;
  }
  return record;
}

}  // namespace orvel::signin
