// The sizes the toolkit can take, and the failure for those it cannot.
#include "window_checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace deskview::gtk {
namespace {

// Each side rounds to the nearest whole pixel and must then lie in 1 to 32767: 1000.5 gives 1001
// and 799.4 gives 799, but 0.4 gives 0 and is refused, as is 32768.
TEST(WindowChecks, SizesRoundToWholePixelsWithinTheToolkitsRange) {
  // Every ordered comparison with NaN is false, so a plain "too small or too large" test would let
  // it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    LogicalSize size;
    int width, height;  // 0: refused
  };
  const Case cases[] = {
      {{1280, 800}, 1280, 800},   {{1000.5, 799.4}, 1001, 799}, {{1, 1}, 1, 1},
      {{32767, 240}, 32767, 240}, {{0.4, 800}, 0, 0},           {{32768, 800}, 0, 0},
      {{-5, 800}, 0, 0},          {{nan, 800}, 0, 0},           {{1280, inf}, 0, 0},
  };
  for (const Case& c : cases) {
    auto pixels = window_pixels(c.size);
    if (c.width == 0) {
      // An assertion, because error() may not be read while the result holds a value.
      ASSERT_FALSE(pixels.has_value()) << c.size.width << "x" << c.size.height;
      EXPECT_EQ(pixels.error().code(), ErrorCode::Engine);
      EXPECT_TRUE(pixels.error().text().starts_with("window size out of range: "));
    } else {
      ASSERT_TRUE(pixels.has_value()) << c.size.width << "x" << c.size.height;
      EXPECT_EQ(*pixels, std::pair(c.width, c.height));
    }
  }
}

}  // namespace
}  // namespace deskview::gtk
