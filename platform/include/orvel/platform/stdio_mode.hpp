// Standard output and error as byte streams.
#pragma once

namespace orvel::platform {

// Lines written to standard output and error keep their bytes: on Windows the C run time's text
// mode would turn each line feed into a carriage return and a line feed. Nothing to do on POSIX.
void set_binary_stdio();

}  // namespace orvel::platform
