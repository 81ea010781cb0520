// The embedded front-end files behind the framework's asset-reader interface.
#pragma once

#include <memory>

#include "deskview/context.hpp"
#include "orvel/config/app_context.hpp"

namespace orvel::config {

// Keeps its own copy of the description's tables; the bytes stay borrowed static data.
[[nodiscard]] std::unique_ptr<deskview::AssetReader> make_asset_table(
    const AssetDescription& description);

}  // namespace orvel::config
