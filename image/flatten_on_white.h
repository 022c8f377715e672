#pragma once
// Pixel rows of the extra-format decoders into the 24-bit bitmap: four channels with alpha,
// flattened on white by the same rule as icons (BlendOnWhite), and samples wider than 8 bits
// narrowed by rounding.

#include <cstddef>
#include <cstdint>

#include "core/bitmap.h"
#include "image/png_decoder.h"

namespace duovex {

// Where red, green and blue stand among the four channels of a pixel; alpha is the fourth.
enum class ChannelOrder { kRgba, kBgra };

// A sample of 0..max (max odd, as every 2^n - 1 is) to 0..255, rounded to nearest. No value
// falls exactly half-way, since 255 * v * 2 is even and max odd.
inline std::uint8_t NarrowSample(std::uint32_t value, std::uint32_t max) {
  return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + max / 2) / max);
}

// One row of `width` four-channel 8-bit pixels onto bitmap row `y`.
inline void PutRowOnWhite(const std::uint8_t* src, int width, ChannelOrder order, Bitmap& bitmap,
                          int y) {
  std::uint8_t* dst = bitmap.Row(y);
  const int red = order == ChannelOrder::kRgba ? 0 : 2;
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    const std::uint8_t alpha = src[3];
    dst[0] = BlendOnWhite(src[2 - red], alpha);
    dst[1] = BlendOnWhite(src[1], alpha);
    dst[2] = BlendOnWhite(src[red], alpha);
  }
}

// A picture of four-byte pixels decoded into the bitmap's own storage and flattened there, so
// that it costs four bytes a pixel rather than four in a buffer and three more in the bitmap.
// FourBytePixels sizes the bitmap to hold `width` x `height` such pixels from Row(0) on, in
// rows of width * 4 bytes, and returns where they go.
inline std::uint8_t* FourBytePixels(Bitmap& bitmap, int width, int height) {
  bitmap.Resize(0, 0);
  bitmap.Resize(width, static_cast<int>((std::int64_t{height} * 4 + 2) / 3));
  return bitmap.Row(0);
}

// Puts the pixels FourBytePixels placed onto white, in place, and leaves the bitmap `height`
// rows high. Pixel i moves from byte 4i to byte 3i: its four bytes are read before its three
// are written, and those only cover pixels already done.
inline void FlattenFourBytePixels(Bitmap& bitmap, int width, int height, ChannelOrder order) {
  std::uint8_t* pixels = bitmap.Row(0);
  const int red = order == ChannelOrder::kRgba ? 0 : 2;
  const std::size_t count =
      std::size_t{static_cast<unsigned>(width)} * static_cast<unsigned>(height);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* src = pixels + 4 * i;
    const std::uint8_t blue = src[2 - red];
    const std::uint8_t green = src[1];
    const std::uint8_t red_value = src[red];
    const std::uint8_t alpha = src[3];
    std::uint8_t* dst = pixels + 3 * i;
    dst[0] = BlendOnWhite(blue, alpha);
    dst[1] = BlendOnWhite(green, alpha);
    dst[2] = BlendOnWhite(red_value, alpha);
  }
  bitmap.SetHeight(height);
}

}  // namespace duovex
