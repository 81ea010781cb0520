/*
 * Checks that an installer is accepted only when the pinned publisher key signed exactly these
 * bytes, and that each refusal names a fitting reason. The suite builds good, foreign-signed and
 * unsigned packages once; tests damage copies in their own scratch directory and pass them through
 * verify. Most refusals are rows of a table that expect_refused walks. A last test, apart from the
 * fixture, compares the commands that would start each kind of installer without running them.
 */
#include "orvel/platform/installer_signature.hpp"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "../common/installer_fixtures.hpp"
#include "../common/test_env.hpp"
#include "orvel/platform/process.hpp"

namespace orvel::platform {
namespace {

namespace fs = std::filesystem;

// Each suite makes its keys and installers once.
void make(const std::vector<std::string>& args) {
  test::make_installer_fixture(args);
}

// One file that must not verify with the given key. More than one failure is accepted where the
// same damage may be noticed either while parsing or while checking the signature.
struct RefusedCase {
  const char* name;
  fs::path file;
  std::string key;
  std::vector<TrustFailure> accepted;  // what the refusal may say
};

class InstallerSignature : public ::testing::Test {
 protected:
  // The order matters: at() needs dir_, the packages need the key homes and exported keys, and
  // key_ is read from the file that the first keygen wrote.
  static void SetUpTestSuite() {
    dir_ = new test::ScratchDir("orvel-signature");
    const fs::path d = dir_->path();
    make({"keygen", (d / "publisher").string(), "Publisher <p@orvel.test>", at("publisher.asc")});
    make({"keygen", (d / "stranger").string(), "Stranger <s@orvel.test>", at("stranger.asc")});
    const std::string home = (d / "publisher").string(), other = (d / "stranger").string();
    make({"appimage", "--base", "/bin/true", "--out", at("good.AppImage"), "--home", home,
          "--sig-key", at("publisher.asc")});
    // This package is signed correctly and carries the matching key, so nothing but the comparison
    // with the pinned key can refuse it.
    make({"appimage", "--base", "/bin/true", "--out", at("stranger.AppImage"), "--home", other,
          "--sig-key", at("stranger.asc")});
    make({"appimage", "--base", "/bin/true", "--out", at("unsigned.AppImage"), "--home", home,
          "--unsigned"});
    make({"deb", "--out", at("good.deb"), "--home", home});
    make({"deb", "--out", at("stranger.deb"), "--home", other});
    make({"deb", "--out", at("unsigned.deb"), "--home", home, "--unsigned"});
    key_ = new std::string(test::read_text(d / "publisher.asc"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete key_;
  }

  static std::string at(const char* name) { return (dir_->path() / name).string(); }

  // A copy of a fixture that a case may change.
  fs::path copy(const char* name) {
    // The copy goes to the directory of the running test, because the originals are shared by the
    // whole suite and must stay unchanged.
    const fs::path to = scratch_.path() / name;
    fs::copy_file(at(name), to, fs::copy_options::overwrite_existing);
    return to;
  }

  static void expect_refused(std::span<const RefusedCase> cases, InstallerKind kind) {
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(c.name);
      const auto result = verify(c.file, kind, c.key);
      // Leaves this helper at the first file that verifies, since error() may not be read from a
      // result that holds a value. The rows after it are then not run.
      ASSERT_FALSE(result.has_value());
      EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), result.error().failure),
                c.accepted.end())
          << static_cast<int>(result.error().failure) << " " << result.error().detail;
    }
  }

  // The default argument is evaluated at each call and not at the declaration, so key_ may still
  // be null until SetUpTestSuite has run.
  static std::expected<void, TrustError> verify(const fs::path& path, InstallerKind kind,
                                                std::string_view key = *key_) {
    return verify_installer(path, kind, {.publisher = "Orvel", .signing_key = key});
  }

  static inline test::ScratchDir* dir_ = nullptr;
  static inline std::string* key_ = nullptr;
  test::ScratchDir scratch_{"orvel-signature-case"};
};

// Toggles the lowest bit, so the byte is sure to differ (0x41 becomes 0x40) while the file keeps
// its length. The offset must lie inside the file.
void flip(const fs::path& path, std::uintmax_t offset) {
  std::string bytes = test::read_text(path);
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
  test::write_text(path, bytes);
}

std::uintmax_t size_of(const fs::path& p) {
  return fs::file_size(p);
}

TEST_F(InstallerSignature, TheRightlySignedFilesVerify) {
  EXPECT_TRUE(verify(at("good.AppImage"), InstallerKind::AppImage).has_value());
  EXPECT_TRUE(verify(at("good.deb"), InstallerKind::OpenWith).has_value());
}

TEST_F(InstallerSignature, EveryOtherAppImageIsRefused) {
  const fs::path flipped_head = copy("good.AppImage");
  // Offset 0x30 is inside the 64-byte header of a 64-bit ELF file, in its flags field, so the
  // magic and the table offsets stay intact.
  flip(flipped_head, 0x30);
  const fs::path flipped_mid = scratch_.path() / "mid.AppImage";
  fs::copy_file(at("good.AppImage"), flipped_mid);
  flip(flipped_mid, size_of(flipped_mid) / 3);
  const fs::path flipped_last = scratch_.path() / "last.AppImage";
  fs::copy_file(at("good.AppImage"), flipped_last);
  flip(flipped_last, size_of(flipped_last) - 1);
  const fs::path truncated = scratch_.path() / "cut.AppImage";
  fs::copy_file(at("good.AppImage"), truncated);
  // The cut may also take away what is needed to find the signature, which is why the row for this
  // file accepts Unsigned too.
  fs::resize_file(truncated, size_of(truncated) - 200);
  const fs::path link = scratch_.path() / "link.AppImage";
  // The link leads to a file that would verify, so a refusal can only be due to the link.
  fs::create_symlink(at("good.AppImage"), link);

  using enum TrustFailure;
  const RefusedCase cases[] = {
      {"no sections at all", "/bin/true", *key_, {Unsigned}},
      {"empty signature", at("unsigned.AppImage"), *key_, {Unsigned}},
      {"signed by another key that the file carries",
       at("stranger.AppImage"),
       *key_,
       {BadSignature}},
      {"a byte of the ELF header", flipped_head, *key_, {BadSignature, Malformed}},
      {"a byte in the middle", flipped_mid, *key_, {BadSignature, Malformed}},
      {"the last byte", flipped_last, *key_, {BadSignature, Malformed}},
      {"truncated", truncated, *key_, {BadSignature, Malformed, Unsigned}},
      {"not an ELF", at("good.deb"), *key_, {Malformed}},
      {"a symbolic link is not followed", link, *key_, {System}},
      {"no pinned key", at("good.AppImage"), "", {NoPinnedKey}},
      {"a pinned key that is no key", at("good.AppImage"), "not a key", {BadPinnedKey}},
      {"pinned to the other key",
       at("good.AppImage"),
       test::read_text(at("stranger.asc")),
       {BadSignature}},
  };
  expect_refused(cases, InstallerKind::AppImage);
}

TEST_F(InstallerSignature, AChangedSignatureTextIsRefused) {
  const fs::path file = copy("good.AppImage");
  // The armour's first line starts the signature section; change a byte of its base64 body.
  const std::string bytes = test::read_text(file);
  const auto body = bytes.find("-----BEGIN PGP SIGNATURE-----");
  // Without this stop, npos + 40 would wrap round to 39 and flip a byte of the ELF header; the
  // file would be refused and the test would pass for the wrong reason.
  ASSERT_NE(body, std::string::npos);
  // The armour line is 29 characters long. With a newline and an empty line after it the base64
  // text starts at 31, so 40 falls on its tenth character.
  flip(file, body + 40);
  EXPECT_FALSE(verify(file, InstallerKind::AppImage).has_value());
}

TEST_F(InstallerSignature, EveryOtherDebIsRefused) {
  using enum TrustFailure;
  const fs::path flipped = copy("good.deb");
  // Inside data.tar.xz, the member before the signature.
  const std::string bytes = test::read_text(flipped);
  const auto data = bytes.find("data.tar.xz");
  ASSERT_NE(data, std::string::npos);
  // The name opens the 60-byte ar member header, so data + 60 is the first byte of the contents
  // and 10 more lands inside the 12-byte xz stream header.
  flip(flipped, data + 60 + 10);
  const fs::path truncated = scratch_.path() / "cut.deb";
  fs::copy_file(at("good.deb"), truncated);
  // Takes bytes off the end only, so the signature member is still announced but incomplete: a bad
  // signature, not an unsigned package.
  fs::resize_file(truncated, size_of(truncated) - 40);
  const fs::path no_sig_tail = scratch_.path() / "short.deb";
  fs::copy_file(at("good.deb"), no_sig_tail);
  // Cuts where the member's header begins, so no trace of the signature is left and the package
  // counts as unsigned. The offset comes from the bytes read before the flip, which match
  // good.deb.
  fs::resize_file(no_sig_tail, bytes.find("_gpgorigin"));

  const RefusedCase cases[] = {
      {"unsigned", at("unsigned.deb"), *key_, {Unsigned}},
      {"the signature member cut off", no_sig_tail, *key_, {Unsigned}},
      {"signed by another key", at("stranger.deb"), *key_, {BadSignature}},
      {"a byte of the contents", flipped, *key_, {BadSignature, Malformed}},
      {"truncated signature", truncated, *key_, {BadSignature, Malformed}},
      {"not an archive", at("good.AppImage"), *key_, {Malformed}},
      {"no pinned key", at("good.deb"), "", {NoPinnedKey}},
  };
  expect_refused(cases, InstallerKind::OpenWith);
}

TEST_F(InstallerSignature, AGpgFoundThroughPathIsNeverAsked) {
  const fs::path bin = scratch_.path() / "bin";
  fs::create_directory(bin);
  // The script reports success whatever it is asked, and needs the execute permission to be picked
  // up by a PATH search.
  const auto fake = [&bin](const char* name) {
    test::write_text(bin / name, "#!/bin/sh\nexit 0\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  };
  fake("gpg");
  test::ScopedEnv env("PATH", bin.string() + ":/usr/bin:/bin");
  EXPECT_TRUE(verify(at("good.AppImage"), InstallerKind::AppImage).has_value());
  EXPECT_FALSE(verify(at("stranger.deb"), InstallerKind::OpenWith).has_value());
  // A tool the library asks about the engine can only make it refuse.
  fake("gpgconf");
  EXPECT_FALSE(verify(at("stranger.deb"), InstallerKind::OpenWith).has_value());
}

TEST_F(InstallerSignature, WindowsInstallersCannotBeVerifiedHere) {
  // The file itself is good, so the refusal depends on the kind alone.
  const auto result = verify(at("good.AppImage"), InstallerKind::WindowsSetup);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().failure, TrustFailure::NotSupported);
}

TEST_F(InstallerSignature, TheVerifierLeavesNoGnupgHomeBehind) {
  // This test puts no copies into scratch_, so it starts empty and anything found there at the end
  // came from verify. One accepted and one refused file cover both ways out.
  test::ScopedEnv env("TMPDIR", scratch_.path().string());
  ASSERT_TRUE(verify(at("good.deb"), InstallerKind::OpenWith).has_value());
  ASSERT_FALSE(verify(at("stranger.AppImage"), InstallerKind::AppImage).has_value());
  EXPECT_TRUE(fs::is_empty(scratch_.path()));
}

TEST(InstallerStart, EachKindStartsAsItsRowSays) {
  // The space shows that the path travels as one argument, without being split or quoted.
  const fs::path path = "/tmp/orvel-update/My Setup.msi";
  const ProcessSpec windows = installer_start(InstallerKind::WindowsSetup, path);
  EXPECT_EQ(windows.program, "cmd");
  EXPECT_EQ(windows.args,
            (std::vector<std::string>{"/C", "start", "", path.string(), "/S", "/UPDATE", "/R"}));
  EXPECT_TRUE(windows.no_console_window);

  const ProcessSpec appimage = installer_start(InstallerKind::AppImage, "/tmp/d/Orvel.AppImage");
  EXPECT_EQ(appimage.program, "/tmp/d/Orvel.AppImage");
  EXPECT_TRUE(appimage.args.empty());
  const ProcessSpec deb = installer_start(InstallerKind::OpenWith, "/tmp/d/orvel.deb");
  EXPECT_EQ(deb.program, "xdg-open");
  EXPECT_EQ(deb.args, (std::vector<std::string>{"/tmp/d/orvel.deb"}));
  // Whatever the kind, the installer's output is discarded and its standard input is inherited.
  for (const ProcessSpec* spec : {&windows, &appimage, &deb}) {
    EXPECT_EQ(spec->stdin_mode, Stdio::Inherit);
    EXPECT_EQ(spec->stdout_mode, Stdio::Null);
    EXPECT_EQ(spec->stderr_mode, Stdio::Null);
  }
}

}  // namespace
}  // namespace orvel::platform
