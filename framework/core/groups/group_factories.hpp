// The factories of the built-in groups but `event`, one a file.
#pragma once

#include <memory>

#include "deskview/app.hpp"
#include "deskview/builtin_groups.hpp"

namespace deskview::detail {

[[nodiscard]] CommandGroup path_group();
[[nodiscard]] CommandGroup app_group();
[[nodiscard]] CommandGroup resources_group();
[[nodiscard]] CommandGroup window_group(std::shared_ptr<Toolkit> toolkit);
[[nodiscard]] CommandGroup webview_group(std::shared_ptr<Toolkit> toolkit);
[[nodiscard]] CommandGroup image_group(std::shared_ptr<Toolkit> toolkit);
[[nodiscard]] CommandGroup menu_group(std::shared_ptr<Toolkit> toolkit);

}  // namespace deskview::detail
