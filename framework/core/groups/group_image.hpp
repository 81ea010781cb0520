// Images held for the page, by resource id.
#pragma once

#include "deskview/builtin_groups.hpp"
#include "group_resources.hpp"

namespace deskview::detail {

struct ImageResource final : Resource {
  explicit ImageResource(RgbaImage image) : image(std::move(image)) {}
  const RgbaImage image;
};

inline constexpr std::string_view an_image = "an image";

}  // namespace deskview::detail
