// A table of the Unicode properties the program needs, as runs of code points that share them.
// Generated at build time from the build machine's ICU, so a build without ICU has them too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "orvel/platform/unicode.hpp"

namespace orvel::platform::unicode_table {

// One run: the code points from `first` up to the next run's first share `props`.
struct Run {
  char32_t first;
  std::uint8_t props;
};

inline constexpr std::uint8_t CATEGORY_MASK = 0x1F;  // a GeneralCategory
inline constexpr std::uint8_t WHITE_SPACE = 0x20;
inline constexpr std::uint8_t GRAPHEME_EXTEND = 0x40;

// Code points past U+10FFFF are unassigned and have no property.
inline std::uint8_t props_of(std::span<const Run> runs, char32_t c) {
  constexpr auto unassigned = static_cast<std::uint8_t>(GeneralCategory::Cn);
  if (c > 0x10FFFF || runs.empty()) return unassigned;
  const auto after =
      std::upper_bound(runs.begin(), runs.end(), c,
                       [](char32_t value, const Run& run) { return value < run.first; });
  return after == runs.begin() ? unassigned : std::prev(after)->props;
}

}  // namespace orvel::platform::unicode_table
