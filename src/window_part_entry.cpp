// The window part's entry when it is built as a shared module of the program.
#include <type_traits>

#include "window_part.hpp"

extern "C" [[noreturn]] void orvel_window_part_main(std::vector<std::string>* args) {
  orvel::shell::desktop_main(std::move(*args));
}

// The loader looks the entry up by this name and type.
static_assert(std::is_same_v<decltype(orvel_window_part_main), orvel::shell::WindowPartEntry>);
