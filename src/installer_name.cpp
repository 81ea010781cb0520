#include "installer_name.hpp"

#include <array>
#include <utility>

namespace orvel::shell {

using platform::InstallerKind;

std::optional<std::string> sanitize_installer_name(std::string_view filename) {
  if (const auto slash = filename.find_last_of("/\\"); slash != std::string_view::npos)
    filename.remove_prefix(slash + 1);
  std::string kept;
  for (const char c : filename) {
    const bool ascii_alnum =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (ascii_alnum || c == '.' || c == '_' || c == '-') kept += c;
  }
  const auto first = kept.find_first_not_of('.');
  if (first == std::string::npos) return std::nullopt;
  kept = kept.substr(first, kept.find_last_not_of('.') - first + 1);
  if (kept.size() > INSTALLER_NAME_MAX) return std::nullopt;
  return kept;
}

std::optional<InstallerKind> installer_suffix_kind(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, InstallerKind>, 4> SUFFIXES{{
      {".exe", InstallerKind::WindowsSetup},
      {".msi", InstallerKind::WindowsSetup},
      {".appimage", InstallerKind::AppImage},
      {".deb", InstallerKind::OpenWith},
  }};
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [suffix, kind] : SUFFIXES) {
    if (lower.ends_with(suffix)) return kind;
  }
  return std::nullopt;
}

InstallerKind installer_kind(std::string_view name) {
  return installer_suffix_kind(name).value_or(InstallerKind::OpenWith);
}

}  // namespace orvel::shell
