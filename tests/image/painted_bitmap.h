/*
 * Lets tests fill rectangles of a Bitmap, read single pixels back as comparable colours and
 * compare whole pictures. Colours go in through SetPixel and come back through Pixel, both in the
 * order blue, green, red.
 */
#pragma once
// Small helpers that paint test pictures straight into a bitmap.

#include <cstdint>
#include <ostream>

#include "core/bitmap.h"
#include "core/rect.h"

namespace duovex::test {

struct Colour {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  bool operator==(const Colour&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages; int{} makes the stream
// print numbers instead of characters.
inline void PrintTo(const Colour& c, std::ostream* os) {
  *os << "(B " << int{c.blue} << ", G " << int{c.green} << ", R " << int{c.red} << ")";
}

inline constexpr Colour kWhite{.blue = 255, .green = 255, .red = 255};
inline constexpr Colour kBlack{.blue = 0, .green = 0, .red = 0};

// Fills left..right-1 x top..bottom-1, clipped to the bitmap.
inline void Paint(Bitmap& bitmap, const Rect& area, Colour colour) {
  // A negative edge starts at 0, and an area outside the bitmap paints nothing.
  for (int y = area.top < 0 ? 0 : area.top; y < area.bottom && y < bitmap.Height(); ++y) {
    for (int x = area.left < 0 ? 0 : area.left; x < area.right && x < bitmap.Width(); ++x) {
      bitmap.SetPixel(x, y, colour.blue, colour.green, colour.red);
    }
  }
}

inline Bitmap Painted(int width, int height, Colour colour) {
  Bitmap bitmap(width, height);
  Paint(bitmap, Rect{.left = 0, .top = 0, .right = width, .bottom = height}, colour);
  return bitmap;
}

inline Colour ColourAt(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.Pixel(x, y);
  return Colour{.blue = p[0], .green = p[1], .red = p[2]};
}

inline bool SamePixels(const Bitmap& a, const Bitmap& b) {
  // Sizes are compared first, so the loops below stay inside both bitmaps.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!(ColourAt(a, x, y) == ColourAt(b, x, y))) return false;
    }
  }
  return true;
}

}  // namespace duovex::test
