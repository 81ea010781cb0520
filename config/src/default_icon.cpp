// A rounded magenta tile with a pale robot head, drawn at compile time from a character map.
#include "default_icon.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace orvel::config {
namespace {

constexpr std::uint32_t SIZE = 16;

// ' ' clear; '1'..'9' tile colour at partial cover (the rounded edge; the lower right corner
// is drawn softer, as if lit from the upper left); 'M' tile; 'W' head; 'E' eyes; 'D' mouth.
constexpr std::array<std::string_view, SIZE> PICTURE = {
    " 38MMMMMMMMMM83 ",  //
    "39MMMMMMMMMMMM93",  //
    "8MMMMMMMMMMMMMM8",  //
    "MMMMMMMWWMMMMMMM",  //
    "MMMMMMMWWMMMMMMM",  //
    "MMMWWWWWWWWWWMMM",  //
    "MMMWWWWWWWWWWMMM",  //
    "MMWWWEEWWEEWWWMM",  //
    "MMWWWEEWWEEWWWMM",  //
    "MMMWWWWWWWWWWMMM",  //
    "MMMWWDDDDDDWWMMM",  //
    "MMMWWWWWWWWWWMMM",  //
    "MMMMMMMMMMMMMMM8",  //
    "8MMMMMMMMMMMMM95",  //
    "39MMMMMMMMMMM962",  //
    " 38MMMMMMMMM8521",  //
};

struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb TILE{0xD6, 0x24, 0x9F};
constexpr Rgb HEAD{0xF6, 0xEE, 0xF7};
constexpr Rgb EYES{0x3A, 0x0A, 0x33};
constexpr Rgb MOUTH{0xB0, 0x1E, 0x85};

constexpr std::array<std::uint8_t, SIZE * SIZE * 4> draw() {
  std::array<std::uint8_t, SIZE * SIZE * 4> out{};
  for (std::uint32_t y = 0; y < SIZE; ++y) {
    for (std::uint32_t x = 0; x < SIZE; ++x) {
      const char c = PICTURE[y][x];
      Rgb rgb = TILE;
      std::uint8_t alpha = 0xFF;
      if (c == ' ') {
        rgb = {0, 0, 0};
        alpha = 0;
      } else if (c >= '1' && c <= '9') {
        alpha = static_cast<std::uint8_t>((c - '0') * 28);
      } else if (c == 'W') {
        rgb = HEAD;
      } else if (c == 'E') {
        rgb = EYES;
      } else if (c == 'D') {
        rgb = MOUTH;
      }
      std::uint8_t* px = &out[(y * SIZE + x) * 4];
      px[0] = rgb.r;
      px[1] = rgb.g;
      px[2] = rgb.b;
      px[3] = alpha;
    }
  }
  return out;
}

constexpr bool picture_is_square() {
  for (std::string_view row : PICTURE)
    if (row.size() != SIZE) return false;
  return true;
}
static_assert(picture_is_square());

constexpr std::array<std::uint8_t, SIZE* SIZE* 4> PIXELS = draw();

}  // namespace

deskview::Icon default_window_icon() {
  return {.rgba = PIXELS, .width = SIZE, .height = SIZE};
}

}  // namespace orvel::config
