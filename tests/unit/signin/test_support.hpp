// Fixtures of the sign-in unit tests: the shared helpers, and file ages.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "../common/test_env.hpp"

namespace orvel::signin::test {

using orvel::test::read_text;
using orvel::test::ScopedEnv;
using orvel::test::ScratchDir;
using orvel::test::write_text;

// Sets the file's last-write time to now minus `age` (a negative age lies in the future).
inline void set_age(const std::filesystem::path& path, std::chrono::nanoseconds age) {
  const auto when = std::chrono::system_clock::now().time_since_epoch() - age;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when).count();
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ns / 1'000'000'000;
  times[0].tv_nsec = times[1].tv_nsec = ns % 1'000'000'000;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

}  // namespace orvel::signin::test
