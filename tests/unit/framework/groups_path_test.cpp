// The `path` group: path texts as a table, and the base directories under a controlled
// environment.
#include <filesystem>

#include "../common/test_env.hpp"
#include "groups_fixture.hpp"

namespace deskview {
namespace {

using testing::Answer;
using testing::GroupsTest;

// Path commands are called by name with JSON arguments, and their answers are compared with exact
// values or exact error texts. The text commands are pure and run from one table;
// `resolve_directory` also depends on the environment, so its fixture replaces HOME and clears the
// other variables before a test body starts. Tests change the environment between calls and expect
// the next answer to follow it, so each change must come before the call that is meant to see it.
struct PathCase {
  const char* command;
  const char* args;  // JSON
  Json expected;
};

class PathTextTest : public GroupsTest {};

// `join` and `resolve` differ in two ways the rows pin down. `join` glues the parts and keeps a
// trailing slash, so "/a" and "/b" give "/a/b"; `resolve` starts again at the last absolute part
// and drops the slash, so "/a", "/b", "c" give "/b/c".
TEST_F(PathTextTest, CommandsFollowThePosixRules) {
  // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so a
  // relative path keeps it as "../b", while "/../a" cannot climb above the root and gives "/a". A
  // leading dot starts no extension, so ".profile" has none and ".txt" is not stripped to nothing,
  // but "..md" has ".md".
  const PathCase cases[] = {
      {"normalize", R"({"path": ""})", "."},
      {"normalize", R"({"path": "/a//b/./c/.."})", "/a/b"},
      {"normalize", R"({"path": "a/../../b"})", "../b"},
      {"normalize", R"({"path": "/../a"})", "/a"},
      {"normalize", R"({"path": "a/b/"})", "a/b/"},
      {"normalize", R"({"path": "./"})", "./"},
      {"normalize", R"({"path": "/"})", "/"},
      {"join", R"({"paths": ["a", "b/../c"]})", "a/c"},
      {"join", R"({"paths": []})", "."},
      {"join", R"({"paths": ["", ""]})", "."},
      {"join", R"({"paths": ["/a", "/b"]})", "/a/b"},
      {"join", R"({"paths": ["a/", "b/"]})", "a/b/"},
      {"resolve", R"({"paths": ["/a", "b", "../c"]})", "/a/c"},
      {"resolve", R"({"paths": ["/a", "/b", "c"]})", "/b/c"},
      {"resolve", R"({"paths": ["/a/b/"]})", "/a/b"},
      {"resolve", R"({"paths": ["/a", ".."]})", "/"},
      {"dirname", R"({"path": "/a/b/"})", "/a"},
      {"dirname", R"({"path": "a"})", "."},
      {"dirname", R"({"path": "/a"})", "/"},
      {"dirname", R"({"path": "/"})", "/"},
      {"dirname", R"({"path": ""})", "."},
      {"dirname", R"({"path": "a//b"})", "a"},
      {"basename", R"({"path": "/a/b.txt"})", "b.txt"},
      {"basename", R"({"path": "/a/b.txt", "ext": ".txt"})", "b"},
      {"basename", R"({"path": "/a/.txt", "ext": ".txt"})", ".txt"},
      {"basename", R"({"path": "/a/b/"})", "b"},
      {"basename", R"({"path": "/"})", ""},
      {"extname", R"({"path": "a.b.c"})", ".c"},
      {"extname", R"({"path": "/x/.profile"})", ""},
      {"extname", R"({"path": "a."})", "."},
      {"extname", R"({"path": "a.d/b"})", ""},
      {"extname", R"({"path": ".."})", ""},
      {"extname", R"({"path": "..md"})", ".md"},
      {"is_absolute", R"({"path": "/a"})", true},
      {"is_absolute", R"({"path": "a/b"})", false},
      {"is_absolute", R"({"path": ""})", false},
  };
  // The rows share one assertion, so the command and its arguments are printed to tell which row
  // failed.
  for (const auto& c : cases)
    EXPECT_EQ(value("path", c.command, Json::parse(c.args)), c.expected)
        << c.command << " " << c.args;
}

// The expected text is built from the directory the test process runs in, so the test is not tied
// to one place. An empty list resolves to that directory itself.
TEST_F(PathTextTest, RelativePathsResolveFromTheCurrentDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(value("path", "resolve", {{"paths", {"x", "./y"}}}), cwd + "/x/y");
  EXPECT_EQ(value("path", "resolve", {{"paths", Json::array()}}), cwd);
}

// A wrong type and a missing key give different texts, and both carry the full `plugin:path|...`
// name of the command.
TEST_F(PathTextTest, ArgumentErrorsNameTheCommandAndTheKey) {
  EXPECT_EQ(error("path", "normalize", {{"path", 5}}),
            "invalid argument `path` of command `plugin:path|normalize`: expected a string, got "
            "number");
  EXPECT_EQ(error("path", "dirname"),
            "invalid argument `path` of command `plugin:path|dirname`: the required key is "
            "missing");
  // A lone string is refused; it is not taken as a list of one.
  EXPECT_EQ(error("path", "join", {{"paths", "a"}}),
            "invalid argument `paths` of command `plugin:path|join`: expected an array, got "
            "string");
  EXPECT_EQ(error("path", "join", {{"paths", {"a", 1}}}),
            "invalid argument `paths` of command `plugin:path|join`: expected an array of "
            "strings, found 1");
  // A raw byte payload has no keys to look up, so the whole call is refused. Only a part of the
  // message is checked here, not its full wording.
  const Answer bytes = call("path", "basename", Payload(Bytes{1, 2}), main);
  EXPECT_FALSE(bytes.ok);
  EXPECT_NE(bytes.value.get<std::string>().find("raw bytes"), std::string::npos);
}

// Every test runs with HOME set to a fresh directory and the XDG variables unset; cases set
// their own.
class BaseDirectoryTest : public GroupsTest {
 protected:
  // Static because it runs while the base class is being built, before any member of this fixture
  // exists. The identifier is what the app directories end in.
  static AppContext context() {
    AppContext c = testing::context_allowing({});
    c.config.identifier = "test.maker.desktop.app";
    return c;
  }
  // The base and then the members are built before this body runs, so `home` and `env` are ready
  // here. Clearing the variables keeps the settings of the user's own session out of the expected
  // paths.
  BaseDirectoryTest() : GroupsTest(context()) {
    for (const char* name : variables) env.set(name, std::nullopt);
    env.set("HOME", home.string());
  }
  // Only writes the file. A test that uses another directory than ~/.config must also point
  // XDG_CONFIG_HOME at it.
  void user_dirs(const std::filesystem::path& config, const std::string& text) {
    std::filesystem::create_directories(config);
    orvel::test::write_text(config / "user-dirs.dirs", text);
  }
  // Gives back the whole answer, so a test can compare a refusal's text through `value`. The
  // `path` key is added only when given, which keeps a missing path apart from an empty one.
  Answer resolve(Json directory, std::optional<std::string> path = std::nullopt) {
    Json args{{"directory", std::move(directory)}};
    if (path) args["path"] = *path;
    return call("path", "resolve_directory", std::move(args));
  }
  std::string h() const { return home.string(); }

  static constexpr const char* variables[] = {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                              "XDG_BIN_HOME",   "XDG_RUNTIME_DIR", "TMPDIR"};
  orvel::test::ScratchDir scratch{"groups-home"};
  // Initialized from `scratch`, so it must stay declared after it.
  const std::filesystem::path home = scratch.path();
  orvel::test::ScopedEnv env;
};

// The app directories are a base directory plus the identifier, so a variable that moves the base
// moves them too: XDG_DATA_HOME=/x/data puts `appData` in /x/data/test.maker.desktop.app. A
// trailing slash in a variable is dropped from the answer.
TEST_F(BaseDirectoryTest, XdgHomesWithTheirFallbacks) {
  struct Case {
    const char* directory;
    std::vector<std::pair<const char*, const char*>> env;
    std::string expected;  // "~" stands for HOME
  };
  const std::string id = "test.maker.desktop.app";
  const Case cases[] = {
      {"home", {}, "~"},
      {"cache", {}, "~/.cache"},
      {"cache", {{"XDG_CACHE_HOME", "/x/cache/"}}, "/x/cache"},
      {"cache", {{"XDG_CACHE_HOME", "relative/cache"}}, "~/.cache"},  // not absolute: ignored
      {"config", {{"XDG_CONFIG_HOME", "/x/config"}}, "/x/config"},
      {"appConfig", {}, "~/.config/" + id},
      {"appConfig", {{"XDG_CONFIG_HOME", "/x/config"}}, "/x/config/" + id},
      {"data", {}, "~/.local/share"},
      {"localData", {{"XDG_DATA_HOME", "/x/data"}}, "/x/data"},
      {"appData", {{"XDG_DATA_HOME", "/x/data"}}, "/x/data/" + id},
      {"appLocalData", {}, "~/.local/share/" + id},
      {"appCache", {}, "~/.cache/" + id},
      {"appLog", {}, "~/.local/share/" + id + "/logs"},
      {"font", {{"XDG_DATA_HOME", "/x/data"}}, "/x/data/fonts"},
      {"executable", {}, "~/.local/bin"},
      {"executable", {{"XDG_BIN_HOME", "/x/bin"}}, "/x/bin"},
      {"runtime", {{"XDG_RUNTIME_DIR", "/run/user/7"}}, "/run/user/7"},
      {"temp", {{"TMPDIR", "/x/tmp"}}, "/x/tmp"},
      {"temp", {}, "/tmp"},
      {"desktop", {}, "~/Desktop"},  // the one user directory with a default
  };
  for (const auto& c : cases) {
    // A new scope for each row keeps its variables from the next one: `temp` with TMPDIR=/x/tmp is
    // followed by `temp` without it, which must give /tmp.
    orvel::test::ScopedEnv vars;
    for (const auto& [name, v] : c.env) vars.set(name, v);
    std::string expected = c.expected;
    // Only a leading "~" is replaced. For "~" alone the rest is empty and HOME itself remains.
    if (expected.starts_with('~')) expected = h() + expected.substr(1);
    EXPECT_EQ(value("path", "resolve_directory", {{"directory", c.directory}}), expected)
        << c.directory;
  }
}

// Leading blanks are allowed, escaped quotes are unescaped, and $HOME counts only as a whole name,
// so $HOMEWORK makes its line ignored.
TEST_F(BaseDirectoryTest, UserDirectoriesComeFromUserDirsDirs) {
  user_dirs(home / ".config",
            "# written by xdg-user-dirs-update\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
            "  XDG_MUSIC_DIR=\"/srv/music\"\n"
            "XDG_VIDEOS_DIR=\"Videos\"\n"  // neither $HOME nor absolute: ignored
            "XDG_PICTURES_DIR=\"$HOMEWORK/pics\"\n"
            "XDG_DESKTOP_DIR=\"$HOME\"\n"
            "XDG_TEMPLATES_DIR=\"$HOME/My \\\"Templates\\\"\"\n");
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "download"}}), h() + "/Downloads");
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "audio"}}), "/srv/music");
  // The line in the file wins over the ~/Desktop default.
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "desktop"}}), h());
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "template"}}),
            h() + "/My \"Templates\"");
  EXPECT_EQ(error("path", "resolve_directory", {{"directory", "video"}}),
            "the video directory is not known");
  EXPECT_EQ(error("path", "resolve_directory", {{"directory", "picture"}}),
            "the picture directory is not known");
  // The file has no line for documents, and that directory has no default to fall back on.
  EXPECT_EQ(error("path", "resolve_directory", {{"directory", "document"}}),
            "the document directory is not known");

  // The file is read from XDG_CONFIG_HOME when that is set.
  user_dirs(home / "cfg", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  env.set("XDG_CONFIG_HOME", (home / "cfg").string());
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "document"}}), h() + "/Docs");
  // The two files are not merged: `download` was known from the first one and is unknown once the
  // second is read.
  EXPECT_EQ(error("path", "resolve_directory", {{"directory", "download"}}),
            "the download directory is not known");
}

// A directory can be given by number as well as by name. The joined path is normalized, so
// "a/../b.txt" adds only "b.txt", and an empty path adds nothing, not even a slash.
TEST_F(BaseDirectoryTest, NumbersNamesAndAJoinedPath) {
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", 21}}), h());
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", 2}, {"path", "a/../b.txt"}}),
            h() + "/.cache/b.txt");
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "home"}, {"path", ""}}), h());
  // The link /proc/self/exe leads to the running test binary, and `resource` is the directory that
  // holds it.
  const std::string exe = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  EXPECT_EQ(value("path", "resolve_directory", {{"directory", "resource"}}), exe);
}

// 0 and 24 are well-formed numbers that stand for no directory, while -1 is refused as the wrong
// kind of value. Names are case-sensitive.
TEST_F(BaseDirectoryTest, UnknownDirectoriesAndMissingVariables) {
  const std::string prefix =
      "invalid argument `directory` of command `plugin:path|resolve_directory`: ";
  EXPECT_EQ(resolve(0).value, prefix + "unknown directory 0");
  EXPECT_EQ(resolve(24).value, prefix + "unknown directory 24");
  EXPECT_EQ(resolve("Home").value, prefix + "unknown directory \"Home\"");
  EXPECT_EQ(resolve(-1).value, prefix + "expected a directory number or name, got number");
  EXPECT_EQ(resolve(true).value, prefix + "expected a directory number or name, got boolean");
  EXPECT_EQ(error("path", "resolve_directory"), prefix + "the required key is missing");

  // `runtime` has no fallback below HOME, so it is unknown as soon as its variable is unset.
  EXPECT_EQ(resolve("runtime").value, "the runtime directory is not known");
  env.set("HOME", std::nullopt);
  // The fallbacks are built on HOME, so the error names the home directory and not the one asked
  // for.
  EXPECT_EQ(resolve("cache").value, "the home directory is not known");
  EXPECT_EQ(resolve("appData").value, "the home directory is not known");
}

// Uses the plain fixture on purpose, since the base directory fixture sets an identifier.
TEST_F(PathTextTest, AppDirectoriesNeedAnIdentifier) {
  // This application has none: its directory would be the shared one.
  EXPECT_EQ(error("path", "resolve_directory", {{"directory", "appConfig"}}),
            "the appConfig directory is not known");
}

}  // namespace
}  // namespace deskview
