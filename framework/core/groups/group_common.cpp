#include "group_common.hpp"

#include "deskview/args.hpp"

namespace deskview::detail {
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
  auto value = args::value(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(args::missing_key(call, key));
  return *value;
}

// A required JSON array whose every element `read` accepts.
template <class T, class Read>
std::expected<std::vector<T>, std::string> list(const Invoke& call, std::string_view key,
                                                std::string_view element, Read read) {
  auto value = present(call, key);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_array())
    return std::unexpected(args::wrong_value(call, key, got("an array", **value)));
  std::vector<T> out;
  out.reserve((*value)->size());
  for (const Json& item : **value) {
    std::optional<T> decoded = read(item);
    if (!decoded) {
      return std::unexpected(args::wrong_value(
          call, key, "expected an array of " + std::string(element) + ", found " + shown(item)));
    }
    out.push_back(std::move(*decoded));
  }
  return out;
}

}  // namespace

std::optional<std::uint64_t> unsigned_of(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

CommandGroup table_group(std::string name, std::vector<GroupCommand> commands) {
  return {std::move(name), [commands = std::move(commands)](std::string_view command, Invoke call) {
            for (const auto& c : commands) {
              if (c.name != command) continue;
              Reply reply = c.run(call);
              if (reply)
                call.resolve(std::move(*reply));
              else
                call.reject(std::move(reply.error()));
              return true;
            }
            return false;
          }};
}

std::expected<std::optional<bool>, std::string> optional_bool(const Invoke& call,
                                                              std::string_view key) {
  auto value = args::value(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<bool>();
  if (!(*value)->is_boolean())
    return std::unexpected(args::wrong_value(call, key, got("a boolean", **value)));
  return std::optional<bool>((*value)->get<bool>());
}

std::expected<bool, std::string> boolean(const Invoke& call, std::string_view key) {
  auto value = optional_bool(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(args::missing_key(call, key));
  return **value;
}

std::expected<double, std::string> number(const Invoke& call, std::string_view key) {
  auto value = args::optional_number(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(args::missing_key(call, key));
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
  return list<std::uint64_t>(call, key, "unsigned integers", unsigned_of);
}

std::expected<Bytes, std::string> byte_list(const Invoke& call, std::string_view key) {
  return list<std::uint8_t>(call, key, "integers from 0 to 255",
                            [](const Json& v) -> std::optional<std::uint8_t> {
                              auto n = unsigned_of(v);
                              if (!n || *n > 255) return std::nullopt;
                              return static_cast<std::uint8_t>(*n);
                            });
}

std::expected<Window, std::string> target_window(const Invoke& call) {
  auto label = args::optional_text(call, "label");
  if (!label) return std::unexpected(label.error());
  if (!*label) return args::window(call);
  if (auto w = call.app().window(**label)) return *w;
  return std::unexpected("window " + **label + " not found");
}

Json size_json(LogicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}
Json position_json(LogicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

}  // namespace deskview::detail
