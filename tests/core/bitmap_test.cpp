#include "core/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace duovex {
namespace {

std::uint8_t Byte(int x, int y, int channel) {
  return static_cast<std::uint8_t>(x * 7 + y * 13 + channel * 101);
}

Bitmap Patterned(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.SetPixel(x, y, Byte(x, y, 0), Byte(x, y, 1), Byte(x, y, 2));
    }
  }
  return bitmap;
}

// Anchored at the top-left corner whichever way each side changes (shrinking keeps the
// storage and moves rows within it; growing copies): the pixels both sizes cover stay, the
// rest is white.
TEST(Bitmap, ResizeKeepsTheTopLeftPixelsAndWhitensTheRest) {
  struct Case {
    int width, height, new_width, new_height;
  };
  const Case cases[] = {
      {7, 5, 3, 2}, {7, 5, 7, 2}, {7, 5, 3, 5}, {7, 5, 1, 1}, {7, 5, 9, 8},
      {7, 5, 9, 3}, {7, 5, 4, 8}, {7, 5, 0, 3}, {1, 9, 1, 4}, {300, 200, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " +
                 std::to_string(c.new_width) + " x " + std::to_string(c.new_height));
    Bitmap bitmap = Patterned(c.width, c.height);
    bitmap.Resize(c.new_width, c.new_height);
    ASSERT_EQ(bitmap.Width(), c.new_width);
    ASSERT_EQ(bitmap.Height(), c.new_height);
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        const bool kept = x < c.width && y < c.height;
        for (int channel = 0; channel < 3; ++channel) {
          ASSERT_EQ(bitmap.Pixel(x, y)[channel], kept ? Byte(x, y, channel) : 0xFF)
              << "at " << x << ", " << y << " channel " << channel;
        }
      }
    }
    // Growing again after a shrink whitens what the shrink dropped.
    bitmap.Resize(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const bool kept =
            x < std::min(c.width, c.new_width) && y < std::min(c.height, c.new_height);
        ASSERT_EQ(bitmap.Pixel(x, y)[1], kept ? Byte(x, y, 1) : 0xFF) << "at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace duovex
