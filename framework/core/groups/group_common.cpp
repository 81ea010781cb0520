#include "group_common.hpp"

#include "deskview/args.hpp"

namespace deskview::detail {

std::optional<std::uint64_t> unsigned_of(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

CommandGroup table_group(std::string name, std::vector<GroupCommand> commands) {
  CommandGroup group{std::move(name), {}, {}};
  for (const auto& c : commands)
    group.commands.emplace_back(std::string(c.name),
                                [run = c.run](Invoke call) { call.answer(run(call)); });
  group.handler = [commands = std::move(commands)](std::string_view command, Invoke call) {
    for (const auto& c : commands) {
      if (c.name != command) continue;
      call.answer(c.run(call));
      return true;
    }
    return false;
  };
  return group;
}

Json size_json(LogicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}
Json position_json(LogicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

}  // namespace deskview::detail
