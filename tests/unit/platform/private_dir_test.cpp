/*
 * Checks how a private directory is made and when an existing one is trusted. Each table row
 * builds a directory with a given mode, owner or link, then asks both the creating and the merely
 * checking function under both OthersMay policies. The two functions must agree, and neither may
 * repair what it refuses.
 */
#include "orvel/platform/private_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../common/test_env.hpp"

namespace orvel::platform {
namespace {

TEST(PrivateDir, MadeForThisUserOnly) {
  test::ScratchDir dir;
  const auto nested = dir.path() / "a" / "b";
  ASSERT_TRUE(ensure_private_dir(nested).has_value());
  EXPECT_TRUE(ensure_private_dir(nested).has_value());
  EXPECT_EQ(std::filesystem::status(nested).permissions(), std::filesystem::perms(0700));
  test::write_text(dir.path() / "file", "");
  // A file in the middle of the path makes creation itself fail, hence System; NotDirectory is for
  // a file at the final name, as the end of the next test shows.
  const auto under_file = ensure_private_dir(dir.path() / "file" / "x");
  ASSERT_FALSE(under_file.has_value());
  EXPECT_EQ(under_file.error().fault, PrivateDirFault::System);
}

// Another user may have made the directory first, or left a link in its place.
TEST(PrivateDir, AnExistingOneMustBeARealDirectoryOfThisUserClosedToOthers) {
  test::ScratchDir dir;
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: this process's user
    bool link;
    std::optional<PrivateDirFault> nothing;  // with OthersMay::Nothing
    std::optional<PrivateDirFault> read;     // with OthersMay::Read
  };
  using enum PrivateDirFault;
  // Read tolerates access by others but not writing: 0750 fails under Nothing and passes under
  // Read, while 0770 fails under both.
  const Case cases[] = {
      {"own, 0700", 0700, 0, false, {}, {}},
      {"own, 0755", 0755, 0, false, OpenToOthers, {}},
      {"own, 0750", 0750, 0, false, OpenToOthers, {}},
      {"own, group-writable", 0770, 0, false, OpenToOthers, OpenToOthers},
      {"own, world-writable", 0777, 0, false, OpenToOthers, OpenToOthers},
      {"own, sticky and world-writable", 01777, 0, false, OpenToOthers, OpenToOthers},
      {"link to an own 0700 directory", 0700, 0, true, SymbolicLink, SymbolicLink},
      {"another user's, 0700", 0700, 65534, false, ForeignOwner, ForeignOwner},
      {"another user's, 0755", 0755, 65534, false, ForeignOwner, ForeignOwner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // GTEST_SKIP leaves the whole test, so the rows that need root stand last.
    if (c.owner != 0 && ::geteuid() != 0) {
      GTEST_SKIP() << "needs root to give a directory away";
    }
    const auto target = dir.path() / "target";
    std::filesystem::create_directory(target);
    // Set separately because the umask trims the mode at creation: 0777 would become 0755 under a
    // umask of 022.
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
    }
    auto path = target;
    if (c.link) {
      path = dir.path() / "link";
      std::filesystem::create_symlink(target, path);
    }
    // Four checks for each row: two policies, each with and without creating. An empty expectation
    // means the directory is accepted.
    for (const auto& [others, expected] :
         {std::pair{OthersMay::Nothing, c.nothing}, std::pair{OthersMay::Read, c.read}}) {
      for (const bool create : {false, true}) {
        const auto checked =
            create ? ensure_private_dir(path, others) : check_private_dir(path, others);
        EXPECT_EQ(checked.has_value(), !expected.has_value());
        if (!checked) {
          EXPECT_EQ(checked.error().fault, expected);
        }
      }
    }
    // A refused directory is left as it was.
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(c.mode));
    // Without a link both names are the same; the second remove then finds nothing, which is no
    // error.
    std::filesystem::remove(path);
    std::filesystem::remove(target);
  }
  test::write_text(dir.path() / "file", "");
  EXPECT_EQ(check_private_dir(dir.path() / "file").error().fault, NotDirectory);
  EXPECT_EQ(check_private_dir(dir.path() / "absent").error().fault, System);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent"));
}

}  // namespace
}  // namespace orvel::platform
