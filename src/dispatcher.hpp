// The command dispatcher: picks an own command by name and runs it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "deskview/async.hpp"
#include "deskview/invoke.hpp"

namespace orvel::shell {

enum class CommandKind { Sync, Async };

struct Command {
  std::string_view name;
  CommandKind kind;
  // Decodes the arguments and runs the body. A sync command runs it inside handle_invoke; an
  // async one runs it as a task on the worker pool.
  deskview::TaskResult (*run)(deskview::Invoke&);
  // An async command that awaits blocking work has this coroutine body in place of `run`.
  asio::awaitable<deskview::TaskResult> (*task)(deskview::Invoke&) = nullptr;
};

// The command table, grouped by name length in comparison order.
[[nodiscard]] std::span<const Command> command_table();

// The command of that exact name (bytes, case included), or nothing.
[[nodiscard]] const Command* find_command(std::string_view name);

// The application's invoke handler. True when a command of the table took the call (it has
// answered, or its task will); false, unanswered, for an unknown name.
bool handle_invoke(deskview::Invoke call);

}  // namespace orvel::shell
