#include "deskview/builtin_groups.hpp"

#include "group_factories.hpp"

namespace deskview {
namespace {

class PlainToolkit final : public Toolkit {
 public:
  std::expected<RgbaImage, std::string> decode_image(std::span<const std::uint8_t>) override {
    return std::unexpected(std::string(no_decoder));
  }
  std::expected<RgbaImage, std::string> load_image(const std::filesystem::path&) override {
    return std::unexpected(std::string(no_decoder));
  }
  WindowTraits window_traits(PlatformWebView&) override { return {}; }
  std::vector<MonitorInfo> monitors(PlatformWebView&) override { return {}; }
  std::optional<MonitorInfo> primary_monitor(PlatformWebView&) override { return std::nullopt; }
  std::optional<MonitorInfo> current_monitor(PlatformWebView&) override { return std::nullopt; }
  std::optional<LogicalPosition> cursor_position(PlatformWebView&) override { return std::nullopt; }
  void toggle_devtools(PlatformWebView&) override {}
  std::optional<WebViewBounds> webview_bounds(PlatformWebView&) override { return std::nullopt; }
  std::expected<void, std::string> popup_menu(const std::shared_ptr<detail::MenuEntry>&,
                                              PlatformWebView&, const AppHandle&,
                                              const std::string&) override {
    return std::unexpected("menu: menus cannot be shown here");
  }
  void set_window_menu(const std::shared_ptr<detail::MenuEntry>&, PlatformWebView&,
                       const AppHandle&, const std::string&) override {}

 private:
  static constexpr std::string_view no_decoder = "image: no image decoder here";
};

}  // namespace

std::shared_ptr<Toolkit> plain_toolkit() {
  return std::make_shared<PlainToolkit>();
}

std::vector<CommandGroup> builtin_command_groups(std::shared_ptr<Toolkit> toolkit) {
  return {detail::path_group(),       detail::window_group(toolkit), detail::webview_group(toolkit),
          detail::app_group(),        detail::resources_group(),     detail::image_group(toolkit),
          detail::menu_group(toolkit)};
}

}  // namespace deskview
