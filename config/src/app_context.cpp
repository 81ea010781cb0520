// Straight-line assembly of the context, in the order the framework expects its parts.
#include "orvel/config/app_context.hpp"

#include "asset_table.hpp"
#include "capability.hpp"
#include "default_icon.hpp"
#include "deskview/page_api.hpp"
#include "permission_table.hpp"
#include "settings.hpp"

namespace orvel::config {

void build_app_context(deskview::AppContext& out, const AssetDescription& assets) {
  deskview::AppSettings settings = make_app_settings();
  std::unique_ptr<deskview::AssetReader> asset_table = make_asset_table(assets);
  // Reads the product name from the settings, so it has to run before they are moved into `out`.
  deskview::PackageRecord package = make_package_record(settings);
  deskview::PermissionTable permissions = build_permission_table();
  // Looks permissions up in the table, so it too must come before the table is moved away.
  deskview::ResolvedCapability capability = resolve_capability(permissions);

  out.config = std::move(settings);
  out.package = std::move(package);
  out.default_window_icon = default_window_icon();
  out.app_icon.reset();
  out.assets = std::move(asset_table);
  out.permissions = std::move(permissions);
  out.capability = std::move(capability);
  // Set after the move above, which replaces the whole capability and would discard a value set
  // earlier.
  out.capability.has_app_manifest = true;
  out.global_api_scripts = std::vector<std::string_view>{deskview::page_api_script()};
}

}  // namespace orvel::config
