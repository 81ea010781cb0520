// The fields of a page message that the bridge reads from the engine's value.
#pragma once

#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace deskview::gtk {

// Each field is its text when the message holds a string under that name, and empty otherwise.
struct MessageFields {
  std::optional<std::string> key;
  std::optional<std::string> cmd;
  std::optional<std::string> args;
  std::optional<std::string> bytes;
};

// Main thread only. Every value read out of the engine gets an engine object of its own, and
// those cost more than the reading: so the four fields come back from one script call, as one
// text. Where that script cannot run, or its text does not come back whole, the message is read
// field by field.
class MessageFieldReader {
 public:
  // `message` is an object.
  [[nodiscard]] MessageFields read(JSCValue* message);

 private:
  [[nodiscard]] std::optional<MessageFields> read_at_once(JSCValue* message);
  [[nodiscard]] bool has_script_for(JSCContext* context);

  GObjectPtr<JSCValue> script_;  // the reading function, made in the last message's context
};

}  // namespace deskview::gtk
