/*
 * Holds find_command against command_table: each name in the table must lead to an entry of that
 * name, and near misses must lead to null.
 */
#include "dispatcher.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvel::shell {
namespace {

TEST(Dispatcher, FindsEveryTableNameAndNothingElse) {
  for (const Command& command : command_table()) {
    const Command* found = find_command(command.name);
    ASSERT_NE(found, nullptr) << command.name;
    EXPECT_EQ(found->name, command.name);
  }
  // "tts_stoq" is as long as "tts_stop" and differs in its last byte only, so neither the length
  // nor a shared beginning is enough for a match.
  const char* unknown[] = {
      "",
      "tts_sto",                    // 7 bytes
      "orvel_signin_forget_here_",  // 25 bytes
      "TTS_STOP",                   // letter case differs
      "tts_stoq",
      "vimo_devtools",  // granted, but no command of the shell
      "vimo_private_window",
      "vimo_set_options",
      "orvel_app_ready ",
  };
  for (const char* name : unknown) EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
  // The length of 9 takes in the NUL, so a comparison that stopped there would find tts_stop by
  // mistake.
  EXPECT_EQ(find_command(std::string_view("tts_stop\0", 9)), nullptr);
}

TEST(Dispatcher, NamesAreUniqueAndKindsAsDeclared) {
  std::set<std::string_view> names;
  for (const Command& command : command_table()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
  }
  const std::set<std::string_view> sync_names = {"tts_stop",        "tts_speak",
                                                 "tts_available",   "orvel_gate_open",
                                                 "orvel_gate_show", "orvel_app_ready"};
  for (const Command& command : command_table()) {
    // Only the names listed above are held to a kind; that of the others is left open.
    if (sync_names.contains(command.name)) {
      EXPECT_EQ(command.kind, CommandKind::Sync);
    }
  }
}

}  // namespace
}  // namespace orvel::shell
