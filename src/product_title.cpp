#include "orvel/platform/ui_language.hpp"
#include "startup.hpp"

namespace orvel::shell {

std::string product_title(std::uint16_t langid) {
  constexpr std::uint16_t PRIMARY_LANGUAGE_MASK = 0x3FF;
  constexpr std::uint16_t LANG_PERSIAN = 0x29;
  return std::string((langid & PRIMARY_LANGUAGE_MASK) == LANG_PERSIAN ? PRODUCT_TITLE_FA
                                                                      : PRODUCT_TITLE_EN);
}

std::string product_title() {
  return product_title(platform::user_ui_language());
}

}  // namespace orvel::shell
