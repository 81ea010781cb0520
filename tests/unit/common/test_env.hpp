// Test helpers shared by the unit tests: environment changes undone at scope exit, a scratch
// directory, whole-file reads and writes.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace orvel::test {

// Sets or removes variables; restores every touched variable when it goes out of scope.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  // One variable for the scope; an empty optional removes it.
  ScopedEnv(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) apply(name, value);
  }

  // An empty optional removes the variable.
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = ::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    apply(name, value);
  }

 private:
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh directory under the system temp dir, removed with its content at scope exit.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "orvel-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    path_ = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The whole file; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Under `make test` and CI (ORVEL_TESTS_MUST_RUN set) a test that cannot run fails; run by
// hand elsewhere, it is skipped.
inline bool tests_must_run() {
  const char* value = ::getenv("ORVEL_TESTS_MUST_RUN");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace orvel::test

// Returns from the test (or its SetUp) unless `condition` holds: a failure where tests must run,
// a skip elsewhere.
#define ORVEL_NEEDS(condition, what)                                         \
  do {                                                                       \
    if (!(condition)) {                                                      \
      if (::orvel::test::tests_must_run()) FAIL() << "cannot run: " << what; \
      GTEST_SKIP() << what;                                                  \
    }                                                                        \
  } while (0)
