/*
 * Checks which path the environment selects for the sign-in state directory, which directories the
 * lock and the marker accept, and how the hash in the directory's name is formed. The table cases
 * compare paths only. The ownership test builds each directory on disk, then takes the lock and
 * writes the marker in it. All of them work through process-wide environment variables, which must
 * be set before signin_dir() is called.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/signin_dir.hpp>

#include "test_support.hpp"

namespace orvel::signin {
namespace {

using test::ScopedEnv;
using Env = std::optional<std::string>;

struct DirCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // An Env of {} holds no value, while "" is a variable that is set but empty; the table has cases
  // for both.
  Env own;      // ORVEL_SIGNIN_DIR
  Env runtime;  // XDG_RUNTIME_DIR
  Env home;
  std::string expected;
};

class SigninDirTest : public testing::TestWithParam<DirCase> {};

TEST_P(SigninDirTest, FollowsTheVariables) {
  const DirCase& c = GetParam();
  // Pins the fallback base, so the expected paths don't depend on the machine's own temporary
  // directory.
  ScopedEnv tmpdir("TMPDIR", "/var/orvel-tmp");
  ScopedEnv own("ORVEL_SIGNIN_DIR", c.own);
  ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
  ScopedEnv home("HOME", c.home);
  EXPECT_EQ(signin_dir().string(), c.expected);
}

// A non-empty ORVEL_SIGNIN_DIR is taken verbatim, even blanks or a relative path. Otherwise the
// base is a non-empty XDG_RUNTIME_DIR, else TMPDIR, and the name ends in the hash of HOME. An
// unset, empty or non-UTF-8 HOME hashes no bytes, which leaves the low half of the FNV-1a start
// value 0xcbf29ce484222325: 84222325.
INSTANTIATE_TEST_SUITE_P(
    Cases, SigninDirTest,
    testing::Values(
        DirCase{"nothing_set", {}, {}, {}, "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"home_not_unicode", {}, {}, "/home/\xff", "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"home_empty", {}, {}, "", "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"home_user", {}, {}, "/home/user", "/var/orvel-tmp/orvel-signin-09ba673d"},
        DirCase{
            "home_non_ascii", {}, {}, "/home/zo\xc3\xab", "/var/orvel-tmp/orvel-signin-53331983"},
        DirCase{"runtime_dir",
                {},
                "/run/user/1000",
                "/home/user",
                "/run/user/1000/orvel-signin-09ba673d"},
        DirCase{"runtime_dir_empty", {}, "", {}, "/var/orvel-tmp/orvel-signin-84222325"},
        DirCase{"own_empty_is_unset", "", "/run/user/7", {}, "/run/user/7/orvel-signin-84222325"},
        DirCase{"own_blanks_kept", "  ", "/run/user/7", "/home/user", "  "},
        DirCase{"own_relative_no_name", "state/here", "/run/user/7", {}, "state/here"},
        DirCase{"own_not_unicode", "/srv/\xff", {}, {}, "/srv/\xff"}),
    [](const testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

// With no XDG_RUNTIME_DIR the state directory stands in the shared temporary directory under a
// name anyone can compute: another user may have made it first. Only a real directory of this
// user that nobody else can write holds the lock and the marker; a link at either file name is
// never followed, not even in a directory that ORVEL_SIGNIN_DIR names.
TEST(StateDirectory, OneAnotherUserControlsIsNeverUsed) {
  // Root is needed for lchown, and root may also write to another user's 0755 directory, so a
  // refusal there has to come from a check of the directory and not from file permissions.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t OTHER = 65534;
  struct Case {
    const char* what;
    bool named;  // by ORVEL_SIGNIN_DIR
    bool exists;
    mode_t mode;
    uid_t owner;       // 0: this user
    bool link;         // the state directory's name is a link to such a directory
    bool marker_link;  // `signed-out-at` is a link to a file of this user; else it holds 7
    bool usable;
  };
  // An unnamed directory is usable when it is real, owned by this user and not writable by group
  // or others: 0755 passes, 0770 does not. A named one is accepted whatever its owner and mode.
  const Case cases[] = {
      {"missing: made private", false, false, 0, 0, false, false, true},
      {"own, 0700", false, true, 0700, 0, false, false, true},
      {"own, 0755", false, true, 0755, 0, false, false, true},
      {"own, 0700, marker a link", false, true, 0700, 0, false, true, true},
      {"own, world-writable", false, true, 0777, 0, false, false, false},
      {"own, group-writable", false, true, 0770, 0, false, false, false},
      {"another user's, world-writable", false, true, 0777, OTHER, false, false, false},
      {"another user's, world-writable, marker a link", false, true, 0777, OTHER, false, true,
       false},
      {"another user's, 0755", false, true, 0755, OTHER, false, false, false},
      {"link to an own 0700 directory", false, true, 0700, 0, true, false, false},
      {"named, another user's, world-writable", true, true, 0777, OTHER, false, false, true},
      {"named, marker a link", true, true, 0777, OTHER, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir tmp;
    // World-writable with the sticky bit, like a usual shared temporary directory.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 01777), 0);
    ScopedEnv env;
    env.set("TMPDIR", tmp.path().string());
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("HOME", "/home/victim");
    env.set("ORVEL_SIGNIN_DIR", std::nullopt);
    const auto victim = tmp.path() / "victim-file";
    test::write_text(victim, "precious\n");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);

    std::filesystem::path dir = signin_dir();
    if (c.named) {
      dir = tmp.path() / "chosen";
      env.set("ORVEL_SIGNIN_DIR", dir.string());
      ASSERT_EQ(signin_dir(), dir);
    }
    const auto marker = dir / "signed-out-at";
    if (c.exists) {
      const auto real = c.link ? tmp.path() / "elsewhere" : dir;
      std::filesystem::create_directory(real);
      if (c.marker_link) {
        std::filesystem::create_symlink(victim, real / "signed-out-at");
      } else {
        test::write_text(real / "signed-out-at", "7\n");
      }
      // Set explicitly because the umask trims the mode at creation: under 022, 0777 would become
      // 0755.
      ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
      if (c.owner != 0) {
        ASSERT_EQ(::lchown(real.c_str(), c.owner, c.owner), 0);
      }
      if (c.link) std::filesystem::create_symlink(real, dir);
    }

    auto lock = acquire_device_lock(dir, DEVICE_LOCK_TIMEOUT);
    EXPECT_EQ(lock.has_value(), c.usable);
    if (!lock) {
      EXPECT_EQ(lock.error().kind, LockError::Kind::Io);
      // The path resolves through a linked directory, so a lock file made in the link's target
      // would be found too.
      EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
    }
    if (!c.exists) {
      EXPECT_EQ(std::filesystem::status(dir).permissions(), std::filesystem::perms(0700));
    }
    // Called even when the lock was refused, so the marker write has to reject the directory by
    // itself.
    write_signed_out_marker(dir);
    EXPECT_EQ(test::read_text(victim), "precious\n");
    if (c.marker_link) {
      EXPECT_TRUE(std::filesystem::is_symlink(marker));
    } else if (c.usable) {
      // The seeded 7 must have been replaced by a later time.
      EXPECT_GT(read_signed_out_at(dir), 7);
    } else {
      EXPECT_EQ(test::read_text(marker), "7\n");
    }
  }
}

// The hash must stay the low half of 64-bit FNV-1a, which other shells compute.
TEST(HomeHash, IsTheLowHalfOfFnv1a64) {
  auto fnv1a64 = [](std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // The unsigned char matters: a signed 0xff would sign-extend and flip the higher bits of h as
    // well.
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return static_cast<std::uint32_t>(h);
  };
  for (std::string_view text : {"", "/home/user", "/root", "/home/zo\xc3\xab", "\x01\xff\x80"}) {
    EXPECT_EQ(home_hash_of(text), fnv1a64(text)) << text;
  }
}

TEST(HomeHash, NameIsZeroPaddedLowerHex) {
  // The hash always fills eight digits: the six of 0xABCDEF gain two zeros.
  EXPECT_EQ(signin_dir_name(0), "orvel-signin-00000000");
  EXPECT_EQ(signin_dir_name(0xABCDEF), "orvel-signin-00abcdef");
  EXPECT_EQ(signin_dir_name(0xFFFFFFFF), "orvel-signin-ffffffff");
}

}  // namespace
}  // namespace orvel::signin
