#pragma once
// Image files for the end-to-end tests, written by the test itself: JPEG through libjpeg, GIF
// through giflib, BMP and ICO byte by byte. A picture is a pure function of a seed and the
// relative position, so the same seed at another size is a resized copy of the same picture.

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace duovex::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // red, green, blue per pixel, rows top first
};

// Smooth colour waves and one dark block, all placed relative to the size.
RgbImage Picture(std::uint32_t seed, int width, int height);

void WriteJpeg(const std::string& path, const RgbImage& image, int quality);
void WriteGif(const std::string& path, const RgbImage& image);  // 6x6x6 colour cube
std::string BmpBytes(const RgbImage& image);                    // 24 bits, bottom-up
std::string IcoBytes(const RgbImage& image);                    // one 24-bit DIB entry, <= 256
// The same pixels as a bitmap, for the encoders of the image fixtures.
Bitmap BitmapOf(const RgbImage& image);

}  // namespace duovex::test
