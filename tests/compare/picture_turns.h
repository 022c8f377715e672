#pragma once
// What the tolerant tests do to a generated picture: a mirror image and a quarter turn, pixel
// for pixel, and a channel value rounded and clamped into a byte.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/bitmap.h"

namespace duovex::test {

inline std::uint8_t Byte(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

inline Bitmap Mirrored(const Bitmap& source) {
  Bitmap out(source.Width(), source.Height());
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      const std::uint8_t* p = source.Pixel(source.Width() - 1 - x, y);
      out.SetPixel(x, y, p[0], p[1], p[2]);
    }
  }
  return out;
}

// A quarter turn clockwise.
inline Bitmap Turned(const Bitmap& source) {
  Bitmap out(source.Height(), source.Width());
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      const std::uint8_t* p = source.Pixel(y, source.Height() - 1 - x);
      out.SetPixel(x, y, p[0], p[1], p[2]);
    }
  }
  return out;
}

}  // namespace duovex::test
