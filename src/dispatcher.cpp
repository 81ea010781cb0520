#include "dispatcher.hpp"

#include <array>
#include <utility>

#include "app_commands.hpp"
#include "signin/commands.hpp"
#include "speech_commands.hpp"
#include "update_commands.hpp"
#include "window_commands.hpp"

namespace orvel::shell {

namespace {

using enum CommandKind;

// Grouped by name length; within a length, the order of comparison.
constexpr std::array COMMANDS{
    Command{"tts_stop", Sync, tts_stop_command},
    Command{"tts_speak", Sync, tts_speak_command},
    Command{"tts_available", Sync, tts_available_command},
    Command{"orvel_gate_open", Sync, orvel_gate_show},
    Command{"orvel_gate_show", Sync, orvel_gate_show},
    Command{"orvel_app_ready", Sync, orvel_app_ready},
    Command{"orvel_window_ctl", Async, orvel_window_ctl},
    Command{"orvel_open_window", Async, orvel_open_window},
    Command{"orvel_signin_mint", Async, nullptr, orvel_signin_mint},
    Command{"orvel_update_begin", Sync, orvel_update_begin},
    Command{"orvel_update_chunk", Sync, orvel_update_chunk},
    Command{"orvel_signin_share", Async, nullptr, orvel_signin_share},
    Command{"orvel_signin_state", Sync, orvel_signin_state},
    Command{"orvel_signin_forget", Async, nullptr, orvel_signin_forget},
    Command{"orvel_update_install", Sync, orvel_update_install},
    Command{"orvel_open_app_window", Sync, orvel_open_app_window},
    Command{"orvel_signin_forget_here", Async, nullptr, orvel_signin_forget_here},
};

constexpr std::size_t MIN_NAME = 8;
constexpr std::size_t MAX_NAME = 24;

struct Range {
  std::size_t begin = 0, end = 0;
};

// For each name length, the run of the table that has it.
constexpr std::array<Range, MAX_NAME + 1> BY_LENGTH = [] {
  std::array<Range, MAX_NAME + 1> ranges{};
  for (std::size_t i = 0; i < COMMANDS.size(); ++i) {
    const std::size_t n = COMMANDS[i].name.size();
    if (n < MIN_NAME || n > MAX_NAME) throw "command name length out of range";
    if (i > 0 && COMMANDS[i - 1].name.size() > n) throw "command table not grouped by length";
    if ((COMMANDS[i].run == nullptr) == (COMMANDS[i].task == nullptr))
      throw "a command needs exactly one body";
    if (COMMANDS[i].task != nullptr && COMMANDS[i].kind == Sync) throw "a sync command awaits";
    if (ranges[n].end == 0) ranges[n].begin = i;
    ranges[n].end = i + 1;
  }
  return ranges;
}();

}  // namespace

std::span<const Command> command_table() {
  return COMMANDS;
}

const Command* find_command(std::string_view name) {
  if (name.size() < MIN_NAME || name.size() > MAX_NAME) return nullptr;
  const Range range = BY_LENGTH[name.size()];
  for (std::size_t i = range.begin; i < range.end; ++i) {
    if (COMMANDS[i].name == name) return &COMMANDS[i];
  }
  return nullptr;
}

bool handle_invoke(deskview::Invoke call) {
  const Command* command = find_command(call.command());
  if (command == nullptr) return false;
  if (command->kind == Sync) {
    call.answer(command->run(call));
  } else if (command->task != nullptr) {
    deskview::respond_async(std::move(call), command->task);
  } else {
    deskview::respond_async(std::move(call), command->run);
  }
  return true;
}

}  // namespace orvel::shell
