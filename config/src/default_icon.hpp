// The icon of every window that sets none of its own.
#pragma once

#include "deskview/context.hpp"

namespace orvel::config {

// 16 x 16 RGBA over static data.
[[nodiscard]] deskview::Icon default_window_icon();

}  // namespace orvel::config
