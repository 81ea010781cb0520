// Installers signed at test time by tests/support/installer_fixtures.py.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvel/platform/process.hpp"

namespace orvel::test {

// Runs the fixture maker with `args` ("keygen HOME UID PUBLIC", "appimage ...", "deb ...").
inline void make_installer_fixture(const std::vector<std::string>& args) {
  platform::ProcessSpec spec{.program = "python3",
                             .args = {ORVEL_SOURCE_DIR "/tests/support/installer_fixtures.py"},
                             .stdin_mode = platform::Stdio::Null,
                             .stdout_mode = platform::Stdio::Capture,
                             .stderr_mode = platform::Stdio::Capture};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  const auto done = platform::run_and_wait(spec);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  ASSERT_EQ(done->exit_code, 0) << done->err;
}

}  // namespace orvel::test
