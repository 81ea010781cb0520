// Path texts as pages know them (POSIX rules, the way page scripts' own path helpers work), and
// the base directories of the desktop.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace deskview::detail {

// Lexical: "." and ".." segments and repeated separators folded; a trailing separator kept;
// "" gives ".".
[[nodiscard]] std::string normalize_path(std::string_view path);
// The non-empty parts joined by "/" and normalized; nothing gives ".".
[[nodiscard]] std::string join_paths(std::span<const std::string> parts);
// From the right, parts are prepended until the result is absolute (then `cwd`), normalized,
// without a trailing separator.
[[nodiscard]] std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd);
[[nodiscard]] std::string dirname_of(std::string_view path);
// The last segment, trailing separators ignored; `ext` is cut off its end unless it is all of it.
[[nodiscard]] std::string basename_of(std::string_view path, std::string_view ext = {});
// From the last "." of the last segment on; "" when there is none, or when the segment starts
// with its only dot (".profile") or is "..".
[[nodiscard]] std::string extname_of(std::string_view path);
[[nodiscard]] bool is_absolute_path(std::string_view path);

// The base directories of `resolve_directory`. A page names one by its number or by its name
// (the names below, compared exactly):
//   1 audio          XDG_MUSIC_DIR                 13 appConfig     config/<identifier>
//   2 cache          $XDG_CACHE_HOME, ~/.cache      14 appData       data/<identifier>
//   3 config         $XDG_CONFIG_HOME, ~/.config    15 appLocalData  localData/<identifier>
//   4 data           $XDG_DATA_HOME, ~/.local/share 16 appCache      cache/<identifier>
//   5 localData      the same as data               17 appLog        data/<identifier>/logs
//   6 document       XDG_DOCUMENTS_DIR              18 desktop       XDG_DESKTOP_DIR, ~/Desktop
//   7 download       XDG_DOWNLOAD_DIR               19 executable    $XDG_BIN_HOME, ~/.local/bin
//   8 picture        XDG_PICTURES_DIR               20 font          data/fonts
//   9 public         XDG_PUBLICSHARE_DIR            21 home          $HOME
//  10 video          XDG_VIDEOS_DIR                 22 runtime       $XDG_RUNTIME_DIR
//  11 resource       the program's own directory    23 template      XDG_TEMPLATES_DIR
//  12 temp           the system temporary directory
// The XDG_*_DIR entries come from user-dirs.dirs in the config directory; an entry that is not
// there is not known (except desktop). An XDG_*_HOME value that is not absolute is ignored.
enum class BaseDirectory : std::uint8_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

[[nodiscard]] std::optional<BaseDirectory> base_directory_by_number(std::uint64_t number);
[[nodiscard]] std::optional<BaseDirectory> base_directory_by_name(std::string_view name);
[[nodiscard]] std::string_view base_directory_name(BaseDirectory directory);

// Where the directories come from, so that tests can give their own.
struct DirectorySources {
  // An environment variable's value; nothing when absent or not Unicode.
  std::function<std::optional<std::string>(std::string_view)> env;
  std::string identifier;          // the application's identifier
  std::filesystem::path resource;  // the program's own directory
  std::filesystem::path temp;      // the system temporary directory
};

// The process's own sources: its environment, the application identifier and its executable.
[[nodiscard]] DirectorySources process_directory_sources(std::string identifier);

// The absolute directory; the error names the directory that is not known.
[[nodiscard]] std::expected<std::string, std::string> resolve_base_directory(
    BaseDirectory directory, const DirectorySources& sources);

}  // namespace deskview::detail
