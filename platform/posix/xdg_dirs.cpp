#include "orvel/platform/xdg_dirs.hpp"

#include <fstream>

namespace orvel::platform {
namespace {

std::string_view user_dir_key(XdgUserDir which) {
  switch (which) {
    case XdgUserDir::Music:
      return "XDG_MUSIC_DIR";
    case XdgUserDir::Documents:
      return "XDG_DOCUMENTS_DIR";
    case XdgUserDir::Download:
      return "XDG_DOWNLOAD_DIR";
    case XdgUserDir::Pictures:
      return "XDG_PICTURES_DIR";
    case XdgUserDir::PublicShare:
      return "XDG_PUBLICSHARE_DIR";
    case XdgUserDir::Videos:
      return "XDG_VIDEOS_DIR";
    case XdgUserDir::Desktop:
      return "XDG_DESKTOP_DIR";
    case XdgUserDir::Templates:
      return "XDG_TEMPLATES_DIR";
  }
  return {};
}

// One value of user-dirs.dirs: a double-quoted text that starts with "$HOME" or "/".
std::optional<std::string> user_dir_value(std::string_view raw, std::string_view home) {
  if (raw.size() < 2 || raw.front() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      text += raw[++i];
    } else if (raw[i] == '"') {
      break;
    } else {
      text += raw[i];
    }
  }
  constexpr std::string_view home_var = "$HOME";
  if (text.starts_with(home_var) &&
      (text.size() == home_var.size() || text[home_var.size()] == '/'))
    return std::string(home) + text.substr(home_var.size());
  if (text.starts_with('/')) return text;
  return std::nullopt;
}

}  // namespace

XdgHomeSource xdg_home_source(XdgHome which) {
  switch (which) {
    case XdgHome::Config:
      return {"XDG_CONFIG_HOME", ".config"};
    case XdgHome::Data:
      return {"XDG_DATA_HOME", ".local/share"};
    case XdgHome::Cache:
      return {"XDG_CACHE_HOME", ".cache"};
    case XdgHome::Bin:
      return {"XDG_BIN_HOME", ".local/bin"};
  }
  return {};
}

std::optional<std::string> xdg_user_dir(const std::filesystem::path& config_dir,
                                        std::string_view home, XdgUserDir which) {
  const std::string_view key = user_dir_key(which);
  std::ifstream file(config_dir / "user-dirs.dirs");
  std::string line;
  std::optional<std::string> found;
  while (std::getline(file, line)) {
    std::string_view l(line);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (!l.starts_with(key) || l.size() <= key.size() || l[key.size()] != '=') continue;
    if (auto v = user_dir_value(l.substr(key.size() + 1), home)) found = std::move(v);
  }
  if (found) return found;
  if (which == XdgUserDir::Desktop) return std::string(home) + "/Desktop";
  return std::nullopt;
}

}  // namespace orvel::platform
