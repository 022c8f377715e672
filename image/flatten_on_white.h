#pragma once
// Pixel rows of the extra-format decoders into the 24-bit bitmap: four channels with alpha,
// flattened on white by the same rule as icons (BlendOnWhite), and samples wider than 8 bits
// narrowed by rounding.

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

}  // namespace duovex
