// The `path` group: path texts and the desktop's base directories.
#include "deskview/args.hpp"
#include "group_common.hpp"
#include "group_factories.hpp"
#include "group_path_ops.hpp"

namespace deskview::detail {
namespace {

// A base directory by its number or its name.
struct Directory {
  std::string_view key;
};
// Reads the argument for args::read. A number goes through the lookup by number and a string
// through the lookup by name; another JSON type is refused with its type name, which keeps it
// apart from a number or name that is merely unknown.
std::expected<BaseDirectory, std::string> decode(const Invoke& call, Directory spec) {
  const std::string_view key = spec.key;
  auto value = args::value(call, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(args::missing_key(call, key));
  std::optional<BaseDirectory> d;
  if (auto n = unsigned_of(**value))
    d = base_directory_by_number(*n);
  else if ((*value)->is_string())
    d = base_directory_by_name((*value)->get<std::string>());
  else
    return std::unexpected(args::wrong_value(
        call, key,
        std::string("expected a directory number or name, got ") + (*value)->type_name()));
  if (!d)
    return std::unexpected(args::wrong_value(call, key, "unknown directory " + (*value)->dump()));
  return *d;
}

// Finds the base directory and, if a path is given, joins it on. An absolute path is still placed
// below the base: "/a" under "/home/u" gives "/home/u/a".
TaskResult resolve_directory(Invoke& call) {
  auto args = args::read(call, Directory{"directory"}, args::OptionalText{"path"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [directory, path] = *args;
  auto base =
      resolve_base_directory(directory, process_directory_sources(call.app().config().identifier));
  if (!base) return std::unexpected(base.error());
  // The base is already normalized, so it can be returned without a join.
  if (!path || path->empty()) return *base;
  const std::string parts[] = {*base, *path};
  return join_paths(parts);
}

TaskResult resolve(Invoke& call) {
  auto paths = args::text_list(call, "paths");
  if (!paths) return std::unexpected(paths.error());
  // With an error_code, current_path reports a failure through ec instead of throwing, and the
  // command can answer with a text.
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  if (ec) return std::unexpected("the current directory is not known: " + ec.message());
  return resolve_paths(*paths, cwd.string());
}

TaskResult join(Invoke& call) {
  auto paths = args::text_list(call, "paths");
  if (!paths) return std::unexpected(paths.error());
  return join_paths(*paths);
}

// A command of one `path` argument.
template <class F>
GroupCommand on_path(std::string_view name, F f) {
  // The function is captured by copy, as the command outlives this call. It runs only once the
  // path has been read, so it need not handle a missing argument.
  return {name, [f](Invoke& call) -> TaskResult {
            auto path = args::text(call, "path");
            if (!path) return std::unexpected(path.error());
            return f(*path);
          }};
}

TaskResult basename(Invoke& call) {
  auto args = args::read(call, args::Text{"path"}, args::OptionalText{"ext"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [path, ext] = *args;
  // An absent extension becomes an empty one, for which basename_of strips nothing.
  return basename_of(path, ext.value_or(""));
}

}  // namespace

// Commands that need just a path go through on_path; basename reads an optional second argument
// and so has its own handler.
CommandGroup path_group() {
  return table_group(
      "path",
      {{"resolve_directory", resolve_directory},
       {"resolve", resolve},
       {"join", join},
       {"basename", basename},
       on_path("normalize", [](const std::string& p) { return Json(normalize_path(p)); }),
       on_path("dirname", [](const std::string& p) { return Json(dirname_of(p)); }),
       on_path("extname", [](const std::string& p) { return Json(extname_of(p)); }),
       on_path("is_absolute", [](const std::string& p) { return Json(is_absolute_path(p)); })});
}

}  // namespace deskview::detail
