/*
 * Works on path texts with forward slashes and finds the desktop's base directories. The text
 * functions never look at the disk: segments splits a path, fold removes "." and "..", and
 * normalize_path, join_paths and resolve_paths build on fold. Base directories are looked up from
 * a DirectorySources value, which process_directory_sources fills from the running process, so the
 * lookup itself depends on what it is handed. Failures travel as texts in Found, and
 * resolve_base_directory gives each result its final form.
 */
#include "group_path_ops.hpp"

#include <array>
#include <vector>

#include "orvel/platform/env.hpp"
#include "orvel/platform/process.hpp"
#include "orvel/platform/temp_dir.hpp"
#include "orvel/platform/xdg_dirs.hpp"

namespace deskview::detail {
namespace {

// Empty segments are dropped, so "/a//b/" gives "a" and "b". The views point into the path, which
// has to outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) out.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

// The folded segments of `path`, ".." kept only where a relative path climbs above its start.
std::string fold(std::string_view path, bool absolute) {
  std::vector<std::string_view> kept;
  for (auto segment : segments(path)) {
    if (segment == ".") continue;
    if (segment == "..") {
      // A ".." removes the segment before it unless that is itself a kept "..". Relative
      // "a/../../b" becomes "../b"; as an absolute path it becomes "b", since nothing lies above
      // the root. The caller puts the leading slash back.
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(segment);
      continue;
    }
    kept.push_back(segment);
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  return out;
}

std::string_view trim_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_absolute_path(std::string_view path) {
  return path.starts_with('/');
}

// A trailing slash is kept, so "a/b/../" gives "a/" and "./" stays "./". For a path that folds to
// nothing, a relative one gives "." and an absolute one "/".
std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute_path(path);
  std::string out = fold(path, absolute);
  if (out.empty() && !absolute) out = ".";
  if (!out.empty() && path.back() == '/') out += '/';
  return absolute ? "/" + out : out;
}

// An absolute part does not start the path afresh: "/a" and "/b" give "/a/b". Empty parts are
// skipped, because a leading one would otherwise turn a relative path into an absolute one.
std::string join_paths(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? "." : normalize_path(joined);
}

// Reads the parts from the right and stops at the first absolute one, as what stands left of it
// has no effect: "/a", "/c", "d" gives "/c/d". The working directory is put in front only if no
// part was absolute. Unlike normalize_path, this drops a trailing slash.
std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd) {
  std::string resolved;
  bool absolute = false;
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = *it + (resolved.empty() ? "" : "/" + resolved);
    absolute = is_absolute_path(*it);
  }
  if (!absolute) {
    resolved = std::string(cwd) + (resolved.empty() ? "" : "/" + resolved);
    absolute = is_absolute_path(cwd);
  }
  std::string folded = fold(resolved, absolute);
  if (absolute) return "/" + folded;
  return folded.empty() ? "." : folded;
}

std::string dirname_of(std::string_view path) {
  if (path.empty()) return ".";
  const bool root = path.front() == '/';
  std::size_t end = std::string_view::npos;
  bool in_trailing_slashes = true;
  // Looks from the end for the slash before the last name, passing over trailing slashes: "/a/b/"
  // is cut at index 2 and gives "/a". Stopping at index 1 leaves a leading slash to the root case
  // and keeps the unsigned index from wrapping.
  for (std::size_t i = path.size() - 1; i >= 1; --i) {
    if (path[i] == '/') {
      if (!in_trailing_slashes) {
        end = i;
        break;
      }
    } else {
      in_trailing_slashes = false;
    }
  }
  if (end == std::string_view::npos) return root ? "/" : ".";
  while (end > 1 && path[end - 1] == '/') --end;  // "a//b" has the parent "a"
  if (root && end == 1) return "/";
  return std::string(path.substr(0, end));
}

std::string basename_of(std::string_view path, std::string_view ext) {
  std::string_view trimmed = trim_trailing_slashes(path);
  if (trimmed == "/") return "";
  const std::size_t slash = trimmed.rfind('/');
  std::string_view base = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // The name must be longer than the extension, so ".txt" with the extension ".txt" stays whole,
  // while "b.txt" becomes "b".
  if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext))
    base.remove_suffix(ext.size());
  return std::string(base);
}

std::string extname_of(std::string_view path) {
  const std::string base = basename_of(path);
  const std::size_t dot = base.rfind('.');
  // A dot at the front marks a hidden name and not an extension: ".profile" gives "", "a.tar.gz"
  // gives ".gz" and "a." gives ".".
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

namespace {

// Directory numbers start at 1, so a name's index is its number less one: "audio" is 1 and
// "template" is 23. The order must match BaseDirectory.
constexpr std::array<std::string_view, 23> directory_names = {
    "audio",  "cache",   "config",     "data", "localData", "document", "download",     "picture",
    "public", "video",   "resource",   "temp", "appConfig", "appData",  "appLocalData", "appCache",
    "appLog", "desktop", "executable", "font", "home",      "runtime",  "template"};

// A relative value is treated like an unset variable, so the caller falls back instead of building
// on a path that depends on the working directory.
std::optional<std::string> absolute_env(const DirectorySources& s, std::string_view name) {
  auto value = s.env(name);
  if (!value || !is_absolute_path(*value)) return std::nullopt;
  return value;
}

using Found = std::expected<std::string, std::string>;

Found not_known(BaseDirectory d) {
  return std::unexpected("the " + std::string(base_directory_name(d)) + " directory is not known");
}

Found home(const DirectorySources& s) {
  if (auto h = absolute_env(s, orvel::platform::home_variable)) return *h;
  return not_known(BaseDirectory::Home);
}

// The variable's value when it is absolute, else its place under the home directory.
Found xdg_home(const DirectorySources& s, orvel::platform::XdgHome which) {
  const auto source = orvel::platform::xdg_home_source(which);
  if (auto v = absolute_env(s, source.variable)) return *v;
  // The home directory is needed only for the fallback, so an absolute variable works even when
  // home is not known.
  auto h = home(s);
  if (!h) return h;
  return normalize_path(*h + "/" + std::string(source.under_home));
}

// Needs both the home and the configuration directory for the lookup. If either fails, its own
// error is passed on; if the lookup finds nothing, the error names the directory asked for.
Found user_dir(const DirectorySources& s, BaseDirectory d, orvel::platform::XdgUserDir which) {
  auto h = home(s);
  if (!h) return h;
  auto config = xdg_home(s, orvel::platform::XdgHome::Config);
  if (!config) return config;
  if (auto found = orvel::platform::xdg_user_dir(*config, *h, which)) return normalize_path(*found);
  return not_known(d);
}

// Takes a result and passes its error through unchanged, so lookups can be nested without a check
// at each step.
Found under(Found base, std::string_view child) {
  if (!base) return base;
  return normalize_path(*base + "/" + std::string(child));
}

}  // namespace

std::optional<BaseDirectory> base_directory_by_number(std::uint64_t number) {
  // The range is checked before the cast, as the number can come straight from a page's argument.
  if (number < 1 || number > directory_names.size()) return std::nullopt;
  return static_cast<BaseDirectory>(number);
}

std::optional<BaseDirectory> base_directory_by_name(std::string_view name) {
  for (std::size_t i = 0; i < directory_names.size(); ++i)
    if (directory_names[i] == name) return static_cast<BaseDirectory>(i + 1);
  return std::nullopt;
}

std::string_view base_directory_name(BaseDirectory directory) {
  return directory_names[static_cast<std::size_t>(directory) - 1];
}

DirectorySources process_directory_sources(std::string identifier) {
  DirectorySources s;
  s.env = [](std::string_view name) -> std::optional<std::string> {
    auto v = orvel::platform::env_get(name);
    if (v.presence != orvel::platform::EnvPresence::Present) return std::nullopt;
    return std::move(v.value);
  };
  s.identifier = std::move(identifier);
  // Stays empty when the executable's path cannot be found, which the lookup then reports as a
  // directory that is not known.
  if (auto exe = orvel::platform::own_executable_path()) s.resource = exe->parent_path();
  s.temp = orvel::platform::system_temp_dir();
  return s;
}

namespace {

Found find_base_directory(BaseDirectory d, const DirectorySources& s) {
  using B = BaseDirectory;
  using U = orvel::platform::XdgUserDir;
  using X = orvel::platform::XdgHome;
  const auto data = [&] { return xdg_home(s, X::Data); };
  const auto app = [&](Found base) {
    // An empty identifier would make the application's directory the shared one.
    if (s.identifier.empty()) return not_known(d);
    return under(std::move(base), s.identifier);
  };
  switch (d) {
    case B::Audio:
      return user_dir(s, d, U::Music);
    case B::Cache:
      return xdg_home(s, X::Cache);
    case B::Config:
      return xdg_home(s, X::Config);
    case B::Data:
    case B::LocalData:
      return data();
    case B::Document:
      return user_dir(s, d, U::Documents);
    case B::Download:
      return user_dir(s, d, U::Download);
    case B::Picture:
      return user_dir(s, d, U::Pictures);
    case B::Public:
      return user_dir(s, d, U::PublicShare);
    case B::Video:
      return user_dir(s, d, U::Videos);
    case B::Resource:
      if (s.resource.empty()) return not_known(d);
      return normalize_path(s.resource.string());
    case B::Temp:
      return normalize_path(s.temp.string());
    case B::AppConfig:
      return app(xdg_home(s, X::Config));
    case B::AppData:
    case B::AppLocalData:
      return app(data());
    case B::AppCache:
      return app(xdg_home(s, X::Cache));
    case B::AppLog:
      // The logs lie inside the application's data directory, so an empty identifier fails here as
      // well.
      return under(app(data()), "logs");
    case B::Desktop:
      return user_dir(s, d, U::Desktop);
    case B::Executable:
      return xdg_home(s, X::Bin);
    case B::Font:
      return under(data(), "fonts");
    case B::Home:
      return home(s);
    case B::Runtime:
      if (auto v = absolute_env(s, orvel::platform::runtime_dir_variable))
        return normalize_path(*v);
      return not_known(d);
    case B::Template:
      return user_dir(s, d, U::Templates);
  }
  return not_known(d);
}

}  // namespace

std::expected<std::string, std::string> resolve_base_directory(BaseDirectory d,
                                                               const DirectorySources& s) {
  auto found = find_base_directory(d, s);
  // Some lookups return a variable's value as it stands, so the final form is made here for all of
  // them: "/home/u/./" becomes "/home/u", while "/" stays. The trimmed view is copied into a
  // string before the temporary it points into is gone.
  if (found) *found = std::string(trim_trailing_slashes(normalize_path(*found)));
  return found;
}

}  // namespace deskview::detail
