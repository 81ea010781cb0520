// The compiled-in application context the framework is built from.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deskview/acl.hpp"

namespace deskview {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;     // empty when there is none
  std::string build_metadata;  // ignored by comparisons
};
// SemVer 2.0.0 precedence: a version with a pre-release part ranks below the same version
// without one.
[[nodiscard]] std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b);
[[nodiscard]] std::expected<SemanticVersion, std::string> parse_semantic_version(
    std::string_view text);

struct WindowConfig {
  std::string label;
};

struct AppSettings {
  std::optional<std::string> product_name;
  std::string version;
  std::string identifier;
  std::filesystem::path frontend_dist;
  std::optional<std::string> publisher;
  std::vector<std::filesystem::path> bundle_icons;
  std::vector<WindowConfig> windows;
  std::optional<std::string> content_security_policy;
  bool global_api = false;
  std::map<std::string, std::string> plugins;
};

struct PackageRecord {
  std::string name;
  SemanticVersion version;
  std::string_view authors;
  std::string_view description;
  std::string_view code_package_name;
};

struct Icon {
  std::span<const std::uint8_t> rgba;  // borrowed static data, rows from the top
  std::uint32_t width = 0, height = 0;
};

// The embedded front-end files.
class AssetReader {
 public:
  virtual ~AssetReader() = default;
  // Decompressed bytes; nothing for a path the table does not hold.
  [[nodiscard]] virtual std::optional<std::string> get(std::string_view path) const = 0;
  // (path, stored bytes) pairs.
  [[nodiscard]] virtual std::vector<std::pair<std::string, std::string_view>> iterate() const = 0;
  [[nodiscard]] virtual std::vector<std::string> csp_hashes(std::string_view path) const = 0;
};

struct AppContext {
  AppSettings config;
  PackageRecord package;
  std::optional<Icon> default_window_icon;
  std::optional<Icon> app_icon;
  std::unique_ptr<AssetReader> assets;
  PermissionTable permissions;
  ResolvedCapability capability;
  std::optional<std::vector<std::string_view>> global_api_scripts;
};

}  // namespace deskview
