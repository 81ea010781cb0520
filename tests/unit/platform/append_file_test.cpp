/*
 * Checks that append_file extends a regular file that already exists and refuses a missing path, a
 * symbolic link and a directory, with regular_file_size drawing the same line.
 */
#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "orvel/platform/files.hpp"

namespace orvel::platform {
namespace {

namespace fs = std::filesystem;

TEST(AppendFile, AppendsToAnExistingRegularFileOnly) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "setup.deb";
  ASSERT_TRUE(write_file(file, {}).has_value());
  ASSERT_TRUE(append_file(file, "abc").has_value());
  // The explicit length keeps the leading NUL, which would otherwise end the text at once; 3 + 2
  // bytes make the size of 5 below.
  ASSERT_TRUE(append_file(file, std::string("\0d", 2)).has_value());
  EXPECT_EQ(test::read_text(file), std::string("abc\0d", 5));
  EXPECT_EQ(regular_file_size(file).value(), 5u);

  const fs::path missing = dir.path() / "gone.deb";
  EXPECT_EQ(append_file(missing, "x").error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(missing)) << "append never creates";
  EXPECT_EQ(regular_file_size(missing).error(), std::errc::no_such_file_or_directory);

  const fs::path victim = dir.path() / "victim";
  test::write_text(victim, "keep");
  const fs::path link = dir.path() / "link.deb";
  fs::create_symlink(victim, link);
  // The link is refused rather than followed, so its target still reads "keep" afterwards.
  EXPECT_FALSE(append_file(link, "x").has_value());
  EXPECT_EQ(regular_file_size(link).error(), std::errc::invalid_argument);
  EXPECT_EQ(test::read_text(victim), "keep");
  EXPECT_FALSE(append_file(dir.path(), "x").has_value());
  EXPECT_EQ(regular_file_size(dir.path()).error(), std::errc::invalid_argument);
}

}  // namespace
}  // namespace orvel::platform
