#include "update_commands.hpp"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/installer_fixtures.hpp"
#include "../common/test_env.hpp"
#include "dispatcher.hpp"
#include "orvel/settings.hpp"
#include "shell_fixture.hpp"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;
namespace headless = deskview::headless;
using deskview::Json;

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
  }
  return out;
}

std::string progress_script(std::uint64_t received, std::uint64_t total, int percent) {
  return "window.__DESKVIEW__.event.__deliver({\"event\":\"orvel://update-progress\",\"ids\":[1],"
         "\"payload\":{\"received\":" +
         std::to_string(received) + ",\"total\":" + std::to_string(total) +
         ",\"percent\":" + std::to_string(percent) + "}});";
}

class UpdateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("ORVEL_SHARED_SIGNIN", "0");
    env_.set("TMPDIR", tmp_.path().string());
    app_.emplace(test::build_shell_app(start_));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(headless::run_setup(*app_).has_value());
    testing::internal::GetCapturedStderr();
    main_ = *app_->window("main");
  }

  std::shared_ptr<headless::ReplyProbe> call(std::string command, Json args = Json::object()) {
    auto reply = headless::page_call(*main_, headless::invoke_key(*app_), std::move(command),
                                     std::move(args));
    EXPECT_TRUE(headless::run_until(*app_, [&] { return reply->answered(); }));
    return reply;
  }
  Json ok(std::string command, Json args = Json::object()) {
    auto reply = call(command, std::move(args));
    EXPECT_TRUE(reply->ok()) << command << ": " << reply->value();
    return reply->value();
  }
  std::string refused(std::string command, Json args = Json::object()) {
    auto reply = call(command, std::move(args));
    EXPECT_FALSE(reply->ok()) << command << " resolved " << reply->value();
    return reply->value().is_string() ? reply->value().get<std::string>() : reply->value().dump();
  }

  void listen() {
    auto reply =
        call("plugin:event|listen", Json{{"event", "orvel://update-progress"}, {"handler", 1}});
    ASSERT_TRUE(reply->ok()) << reply->value();
  }
  std::vector<std::string> events() {
    headless::run_pending(*app_);
    return headless::record(*main_).value().evals;
  }

  fs::path dir() const { return tmp_.path() / "orvel-update"; }

  // Hands `bytes` over as one download of `name`.
  void download(const std::string& name, const std::string& bytes, std::uint64_t total) {
    ok("orvel_update_begin", Json{{"filename", name}, {"total", total}});
    ok("orvel_update_chunk", Json{{"data", base64(bytes)}});
  }

  std::optional<int> exit_code() const { return headless::loop_exit_code(*app_); }

  orvel::test::ScratchDir tmp_{"orvel-update-test"};
  orvel::test::ScopedEnv env_;
  std::string start_{settings::START_ADDRESS};
  std::optional<deskview::App> app_;
  std::optional<deskview::Window> main_;
};

TEST_F(UpdateCommands, TheThreeCommandsAreSyncCommandsOfTheTable) {
  for (const char* name : {"orvel_update_begin", "orvel_update_chunk", "orvel_update_install"}) {
    const Command* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->kind, CommandKind::Sync);
  }
}

TEST_F(UpdateCommands, BeginCreatesAnEmptyPrivateFileAndRepliesItsPath) {
  const fs::path path = dir() / "MySetup2.EXE";
  EXPECT_EQ(ok("orvel_update_begin", Json{{"filename", "..\\..\\My Setup (2).EXE"}}),
            path.string());
  EXPECT_TRUE(fs::is_regular_file(path));
  struct stat st {};
  ASSERT_EQ(::lstat(dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The same name again empties the file; another name leaves the first on disk.
  orvel::test::write_text(path, "old bytes");
  ok("orvel_update_begin", Json{{"filename", "MySetup2.EXE"}, {"total", nullptr}});
  EXPECT_EQ(fs::file_size(path), 0u);
  orvel::test::write_text(path, "kept");
  ok("orvel_update_begin", Json{{"filename", "other.deb"}, {"total", 7}});
  EXPECT_EQ(orvel::test::read_text(path), "kept");
}

TEST_F(UpdateCommands, BeginRefusesNamesAndArguments) {
  const struct {
    Json args;
    std::string text;  // empty: an argument error
  } cases[] = {
      {Json{{"filename", "???"}}, "bad installer name"},
      {Json{{"filename", std::string(129, 'a') + ".exe"}}, "bad installer name"},
      {Json{{"filename", ".exe"}}, "unsupported installer kind"},
      {Json{{"filename", "setup.exe.txt"}}, "unsupported installer kind"},
      {Json{{"filename", "setup.zip"}}, "unsupported installer kind"},
      {Json::object(), ""},
      {Json{{"filename", 5}}, ""},
      {Json{{"filename", "a.deb"}, {"total", -1}}, ""},
      {Json{{"filename", "a.deb"}, {"total", 3.0}}, ""},
      {Json{{"filename", "a.deb"}, {"total", "5"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const std::string text = refused("orvel_update_begin", c.args);
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_NE(text.find("orvel_update_begin"), std::string::npos) << text;
    }
  }
  EXPECT_FALSE(fs::exists(dir() / "a.deb"));
}

TEST_F(UpdateCommands, AnUnsafeDownloadDirectoryIsRefusedAndNothingIsWritten) {
  const fs::path elsewhere = tmp_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  const std::string unsafe = "unsafe download directory: " + dir().string();

  fs::create_directory_symlink(elsewhere, dir());
  EXPECT_EQ(refused("orvel_update_begin", Json{{"filename", "x.deb"}}),
            unsafe + " is a symbolic link");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove(dir());

  fs::create_directory(dir());
  ::chmod(dir().c_str(), 0770);
  EXPECT_EQ(refused("orvel_update_begin", Json{{"filename", "x.deb"}}),
            unsafe + " is open to group or others");
  ::chmod(dir().c_str(), 0700);
  if (::geteuid() == 0 && ::chown(dir().c_str(), 65534, 65534) == 0) {
    EXPECT_EQ(refused("orvel_update_begin", Json{{"filename", "x.deb"}}),
              unsafe + " belongs to another user");
  }
  EXPECT_TRUE(fs::is_empty(dir()));
  fs::remove(dir());

  orvel::test::write_text(dir(), "a file");
  EXPECT_EQ(refused("orvel_update_begin", Json{{"filename", "x.deb"}}),
            unsafe + " is not a directory");
  // A link standing for the file itself is never followed.
  fs::remove(dir());
  ok("orvel_update_begin", Json{{"filename", "x.deb"}});
  const fs::path victim = tmp_.path() / "victim";
  orvel::test::write_text(victim, "keep");
  fs::remove(dir() / "x.deb");
  fs::create_symlink(victim, dir() / "x.deb");
  EXPECT_FALSE(refused("orvel_update_begin", Json{{"filename", "x.deb"}}).empty());
  EXPECT_FALSE(refused("orvel_update_chunk", Json{{"data", "QUJD"}}).empty());
  EXPECT_EQ(orvel::test::read_text(victim), "keep");
}

TEST_F(UpdateCommands, ChunksAppendAndEveryChunkReportsProgress) {
  listen();
  EXPECT_EQ(refused("orvel_update_chunk", Json{{"data", "QUJD"}}), "no download in progress");
  EXPECT_EQ(refused("orvel_update_chunk", Json{{"data", "QUJD-"}}), "bad base64");
  ok("orvel_update_begin", Json{{"filename", "orvel.deb"}, {"total", 8}});
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", "QQ=="}}), 1);
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", ""}}), 1);
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", "QU JD\r\n"}}), 4);
  EXPECT_EQ(refused("orvel_update_chunk", Json{{"data", "QUJD\xC3\xA9"}}), "bad base64");
  EXPECT_NE(refused("orvel_update_chunk", Json{{"data", 12}}).find("orvel_update_chunk"),
            std::string::npos);
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", "QUJDREVGRw=="}}), 11);
  EXPECT_EQ(orvel::test::read_text(dir() / "orvel.deb"), "AABCABCDEFG");
  EXPECT_EQ(events(),
            (std::vector<std::string>{progress_script(1, 8, 13), progress_script(1, 8, 13),
                                      progress_script(4, 8, 50), progress_script(11, 8, 100)}));

  ok("orvel_update_begin", Json{{"filename", "orvel.deb"}});
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", "QUJD"}}), 3);
  EXPECT_EQ(events().back(), progress_script(3, 0, -1));
}

TEST_F(UpdateCommands, AFailedWriteLeavesReceivedAndTheShellGoesOn) {
  ok("orvel_update_begin", Json{{"filename", "orvel.deb"}});
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", "QUJD"}}), 3);
  fs::remove(dir() / "orvel.deb");
  EXPECT_EQ(refused("orvel_update_chunk", Json{{"data", "QUJD"}}), "No such file or directory");
  EXPECT_FALSE(fs::exists(dir() / "orvel.deb")) << "a chunk never creates the file";
  EXPECT_EQ(refused("orvel_update_install"), "incomplete download");

  // A 50 MB chunk is one write.
  ok("orvel_update_begin", Json{{"filename", "big.deb"}});
  const std::string big(50'000'000, 'A');
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", big}}), 37'500'000);
  EXPECT_EQ(fs::file_size(dir() / "big.deb"), 37'500'000u);
}

TEST_F(UpdateCommands, AFullDiskRefusesTheChunkAndKeepsReceived) {
  const fs::path small = tmp_.path() / "small";
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  env_.set("TMPDIR", small.string());
  ok("orvel_update_begin", Json{{"filename", "orvel.deb"}});
  EXPECT_EQ(ok("orvel_update_chunk", Json{{"data", base64(std::string(4096, 'x'))}}), 4096);
  EXPECT_EQ(refused("orvel_update_chunk", Json{{"data", base64(std::string(200'000, 'x'))}}),
            "No space left on device");
  EXPECT_EQ(refused("orvel_update_install"), "incomplete download");
}

TEST_F(UpdateCommands, InstallChecksTheDownloadFirst) {
  EXPECT_EQ(refused("orvel_update_install"), "no download in progress");
  ok("orvel_update_begin", Json{{"filename", "orvel.deb"}});
  EXPECT_EQ(refused("orvel_update_install"), "incomplete download");

  download("orvel.deb", std::string(4096, 'x'), 5000);
  EXPECT_EQ(refused("orvel_update_install"), "size mismatch");
  // Size and total pass; the publisher check refuses an unsigned package.
  download("orvel.deb", std::string(4096, 'x'), 0);
  EXPECT_EQ(refused("orvel_update_install").rfind("unverified installer: ", 0), 0u);
  orvel::test::write_text(dir() / "orvel.deb", "changed behind the shell's back");
  EXPECT_EQ(refused("orvel_update_install"), "incomplete download");

  download("Setup.msi", std::string(100, 'x'), 100);
  EXPECT_EQ(refused("orvel_update_install"),
            "unverified installer: this system cannot check the signature of a Windows installer");
  download("Orvel.AppImage", std::string(100, 'x'), 100);
  EXPECT_EQ(refused("orvel_update_install"),
            "unverified installer: not a well-formed installer file");
  EXPECT_FALSE(exit_code().has_value());
}

// Installers signed by the test build's pinned publisher, started with a fake opener on PATH.
class UpdateInstall : public UpdateCommands {
 protected:
  void SetUp() override {
    UpdateCommands::SetUp();
    fs::create_directory(bin_);
    env_.set("ORVEL_PROBE_MARKER", marker_.string());
  }

  std::string signed_installer(const std::string& kind) {
    const fs::path out = tmp_.path() / ("fixture." + kind);
    std::vector<std::string> args{kind, "--out", out.string(), "--home",
                                  ORVEL_BINARY_DIR "/test-publisher/gnupg"};
    if (kind == "appimage")
      args.insert(args.end(), {"--base", ORVEL_BINARY_DIR "/installer_probe"});
    orvel::test::make_installer_fixture(args);
    return orvel::test::read_text(out);
  }

  // A fake xdg-open that runs the probe with its own arguments.
  void fake_opener() {
    orvel::test::write_text(bin_ / "xdg-open",
                            "#!/bin/sh\nexec " ORVEL_BINARY_DIR "/installer_probe \"$@\"\n");
    fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
  }

  std::string wait_marker(std::size_t lines) {
    std::string text;
    EXPECT_TRUE(headless::run_until(*app_, [&] {
      text = orvel::test::read_text(marker_);
      headless::notify(*app_);
      return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
    }));
    return text;
  }

  fs::path bin_ = tmp_.path() / "bin";
  fs::path marker_ = tmp_.path() / "marker";
};

TEST_F(UpdateInstall, ASignedAppImageStartsWithoutArgumentsAndTheShellExitsLater) {
  const std::string bytes = signed_installer("appimage");
  download("Orvel-1.2.AppImage", bytes, bytes.size());
  const auto replied = std::chrono::steady_clock::now();
  EXPECT_EQ(ok("orvel_update_install"), (dir() / "Orvel-1.2.AppImage").string());
  EXPECT_EQ(wait_marker(1), "argc=1\n");
  EXPECT_FALSE(exit_code().has_value()) << "the exit waits for its delay";
  ASSERT_TRUE(headless::run_until(*app_, [&] { return exit_code().has_value(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - replied, std::chrono::milliseconds(850));
  EXPECT_EQ(exit_code(), 0);
  // The slot stays: a second call starts it again.
  EXPECT_EQ(ok("orvel_update_install"), (dir() / "Orvel-1.2.AppImage").string());
  EXPECT_EQ(wait_marker(2), "argc=1\nargc=1\n");
}

TEST_F(UpdateInstall, ASignedDebGoesToTheOpenerWithItsPathAsTheOneArgument) {
  fake_opener();
  const std::string bytes = signed_installer("deb");
  env_.set("PATH", bin_.string() + ":/usr/bin:/bin");
  download("orvel_1.2.deb", bytes, 0);
  EXPECT_EQ(ok("orvel_update_install"), (dir() / "orvel_1.2.deb").string());
  EXPECT_EQ(wait_marker(1), "argc=2 [" + (dir() / "orvel_1.2.deb").string() + "]\n");
}

TEST_F(UpdateInstall, ChangedOrMissingOpenerStartsNothing) {
  const std::string bytes = signed_installer("deb");
  // No xdg-open at all; the verifier's tools are found as always.
  for (const char* tool : {"gpg", "gpgconf"})
    fs::create_symlink(fs::path("/usr/bin") / tool, bin_ / tool);
  env_.set("PATH", bin_.string());
  download("orvel.deb", bytes, bytes.size());
  EXPECT_EQ(refused("orvel_update_install"),
            "Failed to start installer: No such file or directory");

  fake_opener();
  std::string changed = bytes;
  changed[changed.find("data.tar.xz") + 70] ^= 0x20;  // in the signed contents
  download("orvel.deb", changed, changed.size());
  EXPECT_EQ(refused("orvel_update_install").rfind("unverified installer: ", 0), 0u);
  EXPECT_FALSE(fs::exists(marker_));
  EXPECT_FALSE(exit_code().has_value());
}

}  // namespace
}  // namespace orvel::shell
