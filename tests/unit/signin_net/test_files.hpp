// Files of the tests: a throwaway folder and whole-file reads.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::signin::test {

// A fresh folder under the temporary directory, removed with the object.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file; empty when it cannot be read.
[[nodiscard]] std::string read_text(const std::filesystem::path& path);

}  // namespace orvel::signin::test
