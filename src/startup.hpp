// The decisions start-up takes before the application is built: the sign-in switches, the
// web-engine environment defaults, the start address and the product title.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::shell {

inline constexpr std::string_view SIGNIN_STATE_SWITCH = "--orvel-signin-state";
inline constexpr std::string_view SIGNOUT_SWITCH = "--orvel-signout";

inline constexpr std::string_view PRODUCT_TITLE_FA = "تارنل";
inline constexpr std::string_view PRODUCT_TITLE_EN = "Tarnel";

enum class SigninSwitch { None, State, SignOut };

// One of the two switches: the whole argument, byte for byte.
[[nodiscard]] constexpr bool is_signin_switch(std::string_view arg) {
  return arg == SIGNIN_STATE_SWITCH || arg == SIGNOUT_SWITCH;
}

// Looks at every element, the program's path included, comparing exact bytes. State wins when
// both switches are present.
[[nodiscard]] SigninSwitch scan_signin_switches(const std::vector<std::string>& args);

// Sets `name` to "1" in the process environment; when the system refuses, the error is the
// message naming the variable, the value and the system error.
[[nodiscard]] std::expected<void, std::string> set_env_flag(std::string_view name);

// WEBKIT_DISABLE_DMABUF_RENDERER, then WEBKIT_DISABLE_COMPOSITING_MODE: each set to "1" only when
// absent; a present value, empty or not Unicode, is left alone. The error is the first refusal's.
[[nodiscard]] std::expected<void, std::string> apply_environment_defaults();

// The end of a start that cannot go on: `message` on standard error, then the failure status.
[[noreturn]] void stop_start(std::string_view message);

// Element 1 when it parses as an https URL on the host of START_ADDRESS (kept exactly as
// passed), else START_ADDRESS.
[[nodiscard]] std::string choose_start_address(const std::vector<std::string>& args);

// The Persian title when the primary language (low 10 bits) of `langid` is Persian (0x29).
[[nodiscard]] std::string product_title(std::uint16_t langid);
// The same for the user's UI language.
[[nodiscard]] std::string product_title();

}  // namespace orvel::shell
