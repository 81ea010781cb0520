// The `image` group: images from pixels, encoded bytes or a file, and their pixels and size.
#include "group_image.hpp"

#include "deskview/args.hpp"
#include "group_common.hpp"
#include "group_factories.hpp"

namespace deskview::detail {
namespace {

TaskResult registered(const Invoke& call, std::expected<RgbaImage, std::string> image) {
  if (!image) return std::unexpected(image.error());
  return resources(call.app()).add(std::make_shared<ImageResource>(std::move(*image)));
}

// A width or height: from 1 to 2^32 - 1.
struct Dimension {
  std::string_view key;
};
std::expected<std::uint32_t, std::string> decode(const Invoke& call, Dimension spec) {
  auto n = args::u64(call, spec.key);
  if (!n) return std::unexpected(n.error());
  if (*n == 0 || *n > UINT32_MAX)
    return std::unexpected(args::wrong_value(call, spec.key, "expected 1 to 4294967295"));
  return static_cast<std::uint32_t>(*n);
}

TaskResult new_image(Invoke& call) {
  auto args = args::read(call, args::ByteList{"rgba"}, Dimension{"width"}, Dimension{"height"});
  if (!args) return std::unexpected(std::move(args.error()));
  auto& [rgba, width, height] = *args;
  std::uint64_t wanted = 0;
  if (__builtin_mul_overflow(std::uint64_t{width} * 4, std::uint64_t{height}, &wanted) ||
      wanted != rgba.size()) {
    return std::unexpected("image: " + std::to_string(rgba.size()) + " bytes of rgba for " +
                           std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, which take 4 bytes each");
  }
  return registered(call, RgbaImage{width, height, std::move(rgba)});
}

// The encoded image is the raw-bytes payload itself, or the `bytes` argument.
TaskResult from_bytes(Invoke& call, Toolkit& toolkit) {
  if (const auto* raw = std::get_if<Bytes>(&call.payload()))
    return registered(call, toolkit.decode_image(*raw));
  auto bytes = args::byte_list(call, "bytes");
  if (!bytes) return std::unexpected(bytes.error());
  return registered(call, toolkit.decode_image(*bytes));
}

TaskResult from_path(Invoke& call, Toolkit& toolkit) {
  auto path = args::text(call, "path");
  if (!path) return std::unexpected(path.error());
  return registered(call, toolkit.load_image(*path));
}

template <class F>
GroupCommand on_image(std::string_view name, F f) {
  return {name, [f](Invoke& call) -> TaskResult {
            auto image = resource_arg<ImageResource>(call, "rid", an_image);
            if (!image) return std::unexpected(image.error());
            return f((*image)->image);
          }};
}

}  // namespace

CommandGroup image_group(std::shared_ptr<Toolkit> toolkit) {
  return table_group(
      "image", {{"new", new_image},
                {"from_bytes", [toolkit](Invoke& call) { return from_bytes(call, *toolkit); }},
                {"from_path", [toolkit](Invoke& call) { return from_path(call, *toolkit); }},
                on_image("rgba", [](const RgbaImage& i) { return Json(i.rgba); }),
                on_image("size", [](const RgbaImage& i) {
                  return Json{{"width", i.width}, {"height", i.height}};
                })});
}

}  // namespace deskview::detail
