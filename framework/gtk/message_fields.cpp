#include "message_fields.hpp"

#include <array>
#include <charconv>
#include <string_view>

namespace deskview::gtk {
namespace {

// One text for the four fields: their lengths in UTF-16 code units (-1 for a field that is not a
// string), each followed by ",", then ";" and the texts one after another. Lengths instead of a
// quoted form keep the texts as they are: nothing to escape on either side. A lone surrogate
// becomes U+FFFD, so that a name holding one stays another name: the engine's UTF-8 would stop
// short at it.
constexpr const char* read_script = R"js((function () {
  var names = ['key', 'cmd', 'args', 'bytes'];
  var isWellFormed = String.prototype.isWellFormed, toWellFormed = String.prototype.toWellFormed;
  var mend = typeof isWellFormed === 'function' && typeof toWellFormed === 'function';
  return function (m) {
    var head = '', body = '';
    for (var i = 0; i < 4; i++) {
      var v = m[names[i]];
      if (typeof v === 'string') {
        if (mend && !isWellFormed.call(v)) v = toWellFormed.call(v);
        head += v.length + ',';
        body += v;
      } else {
        head += '-1,';
      }
    }
    return head + ';' + body;
  };
})())js";

// The whole text, NULs included: a name cut at its first NUL would be another name.
std::string whole_text(JSCValue* string) {
  const BytesPtr bytes(jsc_value_to_string_as_bytes(string));
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data ? data : "", size);
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  return whole_text(value.get());
}

// The bytes of the UTF-8 text at the start of `text` that has `units` UTF-16 code units, or
// npos when the text is shorter or a character would be split.
std::size_t utf8_size(std::string_view text, long units) {
  std::size_t at = 0;
  for (long counted = 0; counted < units;) {
    if (at >= text.size()) return std::string_view::npos;
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    counted += size == 4 ? 2 : 1;  // four bytes are a surrogate pair
    at += size;
  }
  return at;
}

// The reading script's text; nothing when it is not of that form, as when the engine's UTF-8
// stopped short at a lone surrogate.
std::optional<MessageFields> decode(std::string_view text) {
  std::array<long, 4> units{};
  const char* at = text.data();
  const char* const end = at + text.size();
  for (long& n : units) {
    auto [next, error] = std::from_chars(at, end, n);
    if (error != std::errc() || next == end || *next != ',') return std::nullopt;
    at = next + 1;
  }
  if (at == end || *at++ != ';') return std::nullopt;
  std::string_view body(at, end - at);
  std::array<std::optional<std::string>, 4> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (units[i] < 0) continue;
    const std::size_t size = utf8_size(body, units[i]);
    if (size > body.size()) return std::nullopt;
    fields[i].emplace(body.substr(0, size));
    body.remove_prefix(size);
  }
  if (!body.empty()) return std::nullopt;
  return MessageFields{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                       std::move(fields[3])};
}

}  // namespace

MessageFields MessageFieldReader::read(JSCValue* message) {
  if (auto fields = read_at_once(message)) return std::move(*fields);
  MessageFields fields;
  fields.key = string_property(message, "key");
  fields.cmd = string_property(message, "cmd");
  fields.args = string_property(message, "args");
  fields.bytes = string_property(message, "bytes");
  return fields;
}

bool MessageFieldReader::has_script_for(JSCContext* context) {
  if (script_ && jsc_value_get_context(script_.get()) == context) return true;
  // A new context (the engine may replace its own): the old script goes with the old one.
  script_ = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, read_script, -1));
  if (script_ && jsc_value_is_function(script_.get())) return true;
  script_ = {};
  jsc_context_clear_exception(context);
  return false;
}

std::optional<MessageFields> MessageFieldReader::read_at_once(JSCValue* message) {
  JSCContext* context = jsc_value_get_context(message);
  if (!has_script_for(context)) return std::nullopt;
  JSCValue* params[] = {message};
  auto result = GObjectPtr<JSCValue>::adopt(jsc_value_function_callv(script_.get(), 1, params));
  if (!result || !jsc_value_is_string(result.get())) {
    jsc_context_clear_exception(context);
    return std::nullopt;
  }
  return decode(whole_text(result.get()));
}

}  // namespace deskview::gtk
