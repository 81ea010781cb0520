/*
 * Exercises private directories together with the files kept in them: creating, appending and
 * asking for the size. Modes are read without following links, so a check sees the entry itself.
 * Each refusal is paired with a look at what must have stayed untouched.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../common/test_env.hpp"
#include "orvel/platform/files.hpp"
#include "orvel/platform/private_dir.hpp"

namespace orvel::platform {
namespace {

namespace fs = std::filesystem;

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. If
// lstat fails, the zeroed struct gives 0 and the expectation records the failure.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(PrivateDir, MadeForThisUserOnlyWithItsParents) {
  test::ScratchDir dir;
  // With no umask to help, 0700 has to come from the call itself. The umask belongs to the whole
  // process, so it is put back before an assertion can leave the test.
  const mode_t old = ::umask(0);
  const fs::path made = dir.path() / "a" / "b" / "orvel-update";
  const auto result = ensure_private_dir(made);
  ::umask(old);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(mode_of(made), 0700u);
  EXPECT_TRUE(ensure_private_dir(made).has_value()) << "an existing private one is kept";
}

TEST(PrivateDir, AnUnsafeOneIsRefusedAndLeftAsItIs) {
  test::ScratchDir dir;
  const fs::path target = dir.path() / "elsewhere";
  fs::create_directory(target);
  ::chmod(target.c_str(), 0700);
  const fs::path link = dir.path() / "link";
  fs::create_symlink(target, link);
  const fs::path file = dir.path() / "file";
  test::write_text(file, "x");
  const fs::path open = dir.path() / "open";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0750);
  const fs::path foreign = dir.path() / "foreign";
  fs::create_directory(foreign);
  ::chmod(foreign.c_str(), 0700);
  // Giving a directory away needs privilege; without it only the foreign row is passed over and
  // the others still run.
  const bool can_chown = ::chown(foreign.c_str(), 65534, 65534) == 0;

  const struct {
    fs::path path;
    PrivateDirFault fault;
  } cases[] = {
      {link, PrivateDirFault::SymbolicLink},
      {file, PrivateDirFault::NotDirectory},
      {open, PrivateDirFault::OpenToOthers},
      {foreign, PrivateDirFault::ForeignOwner},
  };
  for (const auto& c : cases) {
    if (c.path == foreign && !can_chown) continue;
    SCOPED_TRACE(c.path.string());
    const auto result = ensure_private_dir(c.path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().fault, c.fault);
  }
  // Refusing must not tighten the mode to 0700 on the way, nor replace the link.
  EXPECT_EQ(mode_of(open), 0750u);
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST(PrivateFiles, CreateAppendAndSizeNeverFollowALink) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "setup.deb";
  ASSERT_TRUE(create_private_file(file).has_value());
  EXPECT_EQ(mode_of(file) & 0777, 0600u);
  ASSERT_TRUE(append_private_file(file, "abc").has_value());
  // The length 2 keeps the leading NUL; the file then holds 3 + 2 = 5 bytes.
  ASSERT_TRUE(append_private_file(file, std::string("\0d", 2)).has_value());
  EXPECT_EQ(test::read_text(file), std::string("abc\0d", 5));
  EXPECT_EQ(private_file_size(file).value(), 5u);
  ASSERT_TRUE(create_private_file(file).has_value());
  EXPECT_EQ(private_file_size(file).value(), 0u) << "created again means emptied";

  const fs::path missing = dir.path() / "gone.deb";
  EXPECT_EQ(append_private_file(missing, "x").error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(missing)) << "append never creates";
  EXPECT_FALSE(private_file_size(missing).has_value());

  const fs::path victim = dir.path() / "victim";
  test::write_text(victim, "keep");
  const fs::path link = dir.path() / "link.deb";
  fs::create_symlink(victim, link);
  // This is ELOOP, the error open gives for a link at the final name under O_NOFOLLOW.
  EXPECT_EQ(create_private_file(link).error(), std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(append_private_file(link, "x").error(), std::errc::too_many_symbolic_link_levels);
  // Following the link would report the 4 bytes of victim.
  EXPECT_FALSE(private_file_size(link).has_value());
  EXPECT_EQ(test::read_text(victim), "keep");
}

}  // namespace
}  // namespace orvel::platform
