#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer_name.hpp"

namespace orvel::shell {
namespace {

using platform::InstallerKind;

TEST(InstallerName, KeepsTheSafeCharactersOfTheLastComponent) {
  const std::string kept128(128, 'a');
  const struct {
    std::string filename;
    std::optional<std::string> kept;
  } cases[] = {
      {"..\\..\\My Setup (2).EXE", "MySetup2.EXE"},
      {"a/b\\c/setup.deb", "setup.deb"},
      {"dir\\", std::nullopt},
      {".exe", "exe"},
      {"...orvel.deb...", "orvel.deb"},
      {"???", std::nullopt},
      {"", std::nullopt},
      {"..", std::nullopt},
      {"..\\..", std::nullopt},
      {"\"quoted\".exe", "quoted.exe"},
      {"$(reboot);x.deb", "rebootx.deb"},
      {"a;b|c&d`e'.msi", "abcde.msi"},
      {"%TEMP%\\x.exe", "x.exe"},
      {"%TEMP%x.exe", "TEMPx.exe"},
      {"a\tb\x01\x7f c.deb", "abc.deb"},
      {"S\xC3\xA9tup-1_2.AppImage", "Stup-1_2.AppImage"},
      {kept128.substr(0, 124) + ".exe", kept128.substr(0, 124) + ".exe"},
      {kept128.substr(0, 124) + " ?.exe", kept128.substr(0, 124) + ".exe"},
      {kept128 + "a", std::nullopt},
      {std::string(4000, 'x') + ".exe", std::nullopt},
      {"." + kept128 + ".", kept128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitize_installer_name(c.filename), c.kept) << '"' << c.filename << '"';
  }
}

TEST(InstallerName, KindByTheLowerCasedEnding) {
  const struct {
    const char* name;
    std::optional<InstallerKind> kind;
  } cases[] = {
      {"setup.exe", InstallerKind::WindowsSetup},
      {"SETUP.EXE", InstallerKind::WindowsSetup},
      {"Setup.Msi", InstallerKind::WindowsSetup},
      {"Orvel.AppImage", InstallerKind::AppImage},
      {"orvel.APPIMAGE", InstallerKind::AppImage},
      {"orvel.deb", InstallerKind::OpenWith},
      {"orvel.deb.exe", InstallerKind::WindowsSetup},
      {"orvel.exe.deb", InstallerKind::OpenWith},
      {"exe", std::nullopt},
      {"setup.exe.txt", std::nullopt},
      {"setup.zip", std::nullopt},
      {"setupexe", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(installer_suffix_kind(c.name), c.kind) << c.name;
    EXPECT_EQ(installer_kind(c.name), c.kind.value_or(InstallerKind::OpenWith)) << c.name;
  }
}

}  // namespace
}  // namespace orvel::shell
