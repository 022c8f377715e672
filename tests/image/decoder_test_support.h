#pragma once
// Helpers shared by the decoder tests: pixels as 0xRRGGBB values and byte strings as spans.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex::test {

// Every pixel as 0xRRGGBB, top row first.
inline std::vector<std::uint32_t> RgbPixels(const Bitmap& bitmap) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint8_t* p = bitmap.Pixel(x, y);
      out.push_back(static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]);
    }
  }
  return out;
}

inline std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A picture with the colour `rgb` (0xRRGGBB) everywhere.
inline Bitmap FlatPicture(int width, int height, std::uint32_t rgb) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.SetPixel(x, y, rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
    }
  }
  return picture;
}

// Decodes `file` with `decode` (one of the Decode* entry points) and checks size and pixels.
template <typename Decoder>
void ExpectDecodedPixels(Decoder decode, const std::string& file, int width, int height,
                         const std::vector<std::uint32_t>& pixels) {
  Bitmap bitmap;
  ASSERT_NO_THROW(decode(AsBytes(file), "case", bitmap, ImageLimits{}));
  EXPECT_EQ(bitmap.Width(), width);
  EXPECT_EQ(bitmap.Height(), height);
  EXPECT_EQ(RgbPixels(bitmap), pixels);
}

}  // namespace duovex::test
