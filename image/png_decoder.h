#pragma once
// PNG images as found inside icon files, blended onto white.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Decodes the PNG stream in `data` into `bitmap`, blending any transparency onto white.
// Throws FormatError naming `name`.
void DecodePngOnWhite(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                      const ImageLimits& limits = {});

// Blends one channel value with coverage `alpha` onto white, rounded to nearest.
inline std::uint8_t BlendOnWhite(std::uint8_t value, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace duovex
