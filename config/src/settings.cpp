/*
 * Builds the application settings and the package record from constants. The record takes its name
 * from the settings, so those are made first, while its version is parsed from the same constant
 * the settings copy as text.
 */
#include "settings.hpp"

#include <array>
#include <string_view>

#include "build_failure.hpp"
#include "orvel/settings.hpp"

namespace orvel::config {
namespace {

constexpr std::string_view PRODUCT_NAME = "Orvel-tarnel";
constexpr std::string_view VERSION = orvel::settings::VERSION;
constexpr std::string_view FRONTEND_DIST = "../dist-stub";
constexpr std::array<std::string_view, 5> BUNDLE_ICON_FILES = {
    "32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"};

constexpr std::string_view AUTHORS = "Orvel";
constexpr std::string_view DESCRIPTION = "Orvel desktop standalone \u2014 tarnel";
constexpr std::string_view CODE_PACKAGE_NAME = "orvel_tarnel";

}  // namespace

deskview::AppSettings make_app_settings() {
  deskview::AppSettings s;
  s.product_name = std::string(PRODUCT_NAME);
  s.version = VERSION;
  s.identifier = orvel::settings::APP_IDENTIFIER;
  s.frontend_dist = std::filesystem::path(FRONTEND_DIST);
  s.publisher.reset();
  // The directory comes from a macro that the build has to define as a string.
  const std::filesystem::path icon_dir(ORVEL_CONFIG_ICON_DIR);
  for (std::string_view file : BUNDLE_ICON_FILES) s.bundle_icons.push_back(icon_dir / file);
  s.content_security_policy.reset();
  s.global_api = true;
  return s;
}

deskview::PackageRecord make_package_record(const deskview::AppSettings& settings) {
  deskview::PackageRecord p;
  // An unset product name gives an empty package name rather than a failure.
  p.name = settings.product_name.value_or(std::string());
  // The text must be a valid semantic version, or the process ends here with the parser's message.
  auto version = deskview::parse_semantic_version(VERSION);
  if (!version) build_failure("package version: " + version.error());
  p.version = std::move(*version);
  p.authors = AUTHORS;
  p.description = DESCRIPTION;
  p.code_package_name = CODE_PACKAGE_NAME;
  return p;
}

}  // namespace orvel::config
