// Locks and unlocks the login collection of the sandbox's keyring (sandbox-run --keyring), as a
// screen lock or the user would.
#pragma once

#include <string>
#include <vector>

#include <orvel/platform/process.hpp>

namespace orvel::test {

inline bool run_quietly(std::string program, std::vector<std::string> args) {
  platform::ProcessSpec spec{std::move(program), std::move(args)};
  spec.stdin_mode = platform::Stdio::Null;
  spec.stdout_mode = platform::Stdio::Capture;
  spec.stderr_mode = platform::Stdio::Capture;
  const auto result = platform::run_and_wait(spec);
  return result && result->exit_code == 0;
}

inline bool lock_login_collection() {
  return run_quietly("gdbus",
                     {"call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                      "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                      "[objectpath '/org/freedesktop/secrets/collection/login']"});
}

// The Secret Service would ask through a prompt; a replacing daemon takes the sandbox's password
// on its standard input instead.
inline bool unlock_login_collection() {
  return run_quietly("sh", {"-c",
                            "printf orvel-test | gnome-keyring-daemon --replace --unlock "
                            "--components=secrets --daemonize"});
}

}  // namespace orvel::test
