// The argument decoders and, in one place, their error texts.
#include "deskview/args.hpp"

#include <cmath>

#include "group_common.hpp"

namespace deskview::args {
namespace {

enum class Fault { Missing, WrongType, BytesPayload, NoWindow, NotManaged };

std::string fault_text(const Invoke& call, std::string_view key, Fault fault,
                       std::string_view detail = {}) {
  std::string text =
      "invalid argument `" + std::string(key) + "` of command `" + call.command() + "`: ";
  switch (fault) {
    case Fault::Missing:
      return text + "the required key is missing";
    case Fault::WrongType:
      return text + std::string(detail);
    case Fault::BytesPayload:
      return text + "the payload is raw bytes, not a JSON object with this key";
    case Fault::NoWindow:
      return text + "the calling web view is not in a window";
    case Fault::NotManaged:
      return text + "this state is not managed by the application";
  }
  return text;
}

std::string expected_text(std::string_view wanted, const Json& got) {
  return "expected " + std::string(wanted) + ", got " + got.type_name();
}

// The value at `key`: absent (nullptr) when the payload is no object or lacks the key or holds
// null there; the error for a raw-bytes payload.
std::expected<const Json*, std::string> lookup(const Invoke& call, std::string_view key) {
  const Json* args = std::get_if<Json>(&call.payload());
  if (!args) return std::unexpected(fault_text(call, key, Fault::BytesPayload));
  if (!args->is_object()) return nullptr;
  auto it = args->find(key);
  if (it == args->end() || it->is_null()) return nullptr;
  return &*it;
}

template <class T, class Read>
std::expected<std::optional<T>, std::string> optional_value(const Invoke& call,
                                                            std::string_view key, Read read) {
  auto value = lookup(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<T>();
  std::expected<T, std::string> decoded = read(**value);
  if (!decoded) return std::unexpected(fault_text(call, key, Fault::WrongType, decoded.error()));
  return std::optional<T>(std::move(*decoded));
}

template <class T>
std::expected<T, std::string> required(const Invoke& call, std::string_view key,
                                       std::expected<std::optional<T>, std::string> value) {
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(fault_text(call, key, Fault::Missing));
  return std::move(**value);
}

std::expected<std::string, std::string> read_text(const Json& v) {
  if (!v.is_string()) return std::unexpected(expected_text("a string", v));
  return v.get<std::string>();
}

std::expected<std::string_view, std::string> read_text_view(const Json& v) {
  if (!v.is_string()) return std::unexpected(expected_text("a string", v));
  return std::string_view(v.get_ref<const std::string&>());
}

std::expected<double, std::string> read_number(const Json& v) {
  if (!v.is_number()) return std::unexpected(expected_text("a number", v));
  return v.get<double>();
}

std::expected<std::uint64_t, std::string> read_u64(const Json& v) {
  constexpr std::string_view wanted = "an unsigned 64-bit integer";
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {  // parsed text gives this type only below 0; a built value may not
    if (v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::unexpected("expected " + std::string(wanted) + ", got a negative number");
  }
  if (v.is_number_float()) {
    return std::unexpected("expected " + std::string(wanted) + ", got a number with a fraction " +
                           "or exponent");
  }
  return std::unexpected(expected_text(wanted, v));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> optional_text(const Invoke& call,
                                                                     std::string_view key) {
  return optional_value<std::string>(call, key, read_text);
}

std::expected<std::string, std::string> text(const Invoke& call, std::string_view key) {
  return required(call, key, optional_text(call, key));
}

std::expected<std::string_view, std::string> text_view(const Invoke& call, std::string_view key) {
  return required(call, key, optional_value<std::string_view>(call, key, read_text_view));
}

std::expected<std::optional<double>, std::string> optional_number(const Invoke& call,
                                                                  std::string_view key) {
  return optional_value<double>(call, key, read_number);
}

std::expected<std::optional<float>, std::string> optional_f32(const Invoke& call,
                                                              std::string_view key) {
  return optional_value<float>(call, key, [](const Json& v) -> std::expected<float, std::string> {
    auto d = read_number(v);
    if (!d) return std::unexpected(d.error());
    return static_cast<float>(*d);
  });
}

std::expected<std::optional<std::uint64_t>, std::string> optional_u64(const Invoke& call,
                                                                      std::string_view key) {
  return optional_value<std::uint64_t>(call, key, read_u64);
}

std::expected<std::uint64_t, std::string> u64(const Invoke& call, std::string_view key) {
  return required(call, key, optional_u64(call, key));
}

std::expected<Window, std::string> window(const Invoke& call) {
  if (call.window()) return *call.window();
  return std::unexpected(fault_text(call, "window", Fault::NoWindow));
}

std::expected<const Json*, std::string> value(const Invoke& call, std::string_view key) {
  return lookup(call, key);
}

std::string missing_key(const Invoke& call, std::string_view key) {
  return fault_text(call, key, Fault::Missing);
}

std::string wrong_value(const Invoke& call, std::string_view key, std::string_view wrong) {
  return fault_text(call, key, Fault::WrongType, wrong);
}

std::string state_not_managed(const Invoke& call, std::string_view key) {
  return fault_text(call, key, Fault::NotManaged);
}

namespace {

std::string got(std::string_view wanted, const Json& value) {
  return "expected " + std::string(wanted) + ", got " + value.type_name();
}

// A short form of a rejected element: its JSON text, or its type when that is long.
std::string shown(const Json& value) {
  constexpr std::size_t longest = 32;
  std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
  return text.size() <= longest ? text : std::string(value.type_name());
}

// The value at a key that must be there: absent, null or a raw-bytes payload is an error.
std::expected<const Json*, std::string> present(const Invoke& call, std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(missing_key(call, key));
  return *value;
}

// A required JSON array whose every element `read` accepts.
template <class T, class Read>
std::expected<std::vector<T>, std::string> list(const Invoke& call, std::string_view key,
                                                std::string_view element, Read read) {
  auto value = present(call, key);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_array())
    return std::unexpected(wrong_value(call, key, got("an array", **value)));
  std::vector<T> out;
  out.reserve((*value)->size());
  for (const Json& item : **value) {
    std::optional<T> decoded = read(item);
    if (!decoded) {
      return std::unexpected(wrong_value(
          call, key, "expected an array of " + std::string(element) + ", found " + shown(item)));
    }
    out.push_back(std::move(*decoded));
  }
  return out;
}

}  // namespace

std::expected<std::optional<bool>, std::string> optional_bool(const Invoke& call,
                                                              std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<bool>();
  if (!(*value)->is_boolean())
    return std::unexpected(wrong_value(call, key, got("a boolean", **value)));
  return std::optional<bool>((*value)->get<bool>());
}

std::expected<bool, std::string> boolean(const Invoke& call, std::string_view key) {
  auto value = optional_bool(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(missing_key(call, key));
  return **value;
}

std::expected<double, std::string> number(const Invoke& call, std::string_view key) {
  auto value = optional_number(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(missing_key(call, key));
  return **value;
}

std::expected<std::vector<std::string>, std::string> text_list(const Invoke& call,
                                                               std::string_view key) {
  return list<std::string>(call, key, "strings", [](const Json& v) -> std::optional<std::string> {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
  });
}

std::expected<std::vector<std::uint64_t>, std::string> id_list(const Invoke& call,
                                                               std::string_view key) {
  return list<std::uint64_t>(call, key, "unsigned integers", detail::unsigned_of);
}

std::expected<Bytes, std::string> byte_list(const Invoke& call, std::string_view key) {
  return list<std::uint8_t>(call, key, "integers from 0 to 255",
                            [](const Json& v) -> std::optional<std::uint8_t> {
                              auto n = detail::unsigned_of(v);
                              if (!n || *n > 255) return std::nullopt;
                              return static_cast<std::uint8_t>(*n);
                            });
}

std::expected<Window, std::string> target_window(const Invoke& call) {
  auto label = optional_text(call, "label");
  if (!label) return std::unexpected(label.error());
  if (!*label) return window(call);
  if (auto w = call.app().window(**label)) return *w;
  return std::unexpected("window " + **label + " not found");
}

}  // namespace deskview::args
