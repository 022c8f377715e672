#pragma once
// PNG images as found inside icon files, blended onto white.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Decodes the PNG stream in `data` into `bitmap`, blending any transparency onto white.
// Throws FormatError naming `name`. A picture whose samples libpng's simplified reader takes as
// stored (PngSamplesAsStored) goes row by row through the extra formats' PNG reader, which
// gives the same values at three bytes a pixel; any other through the simplified reader.
void DecodePngOnWhite(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                      const ImageLimits& limits = {});

// libpng's simplified reader: the whole picture at four bytes a pixel, flattened in place,
// with a gamma or colour chunk applied as that reader does.
void DecodePngWithSimplifiedReader(std::span<const std::uint8_t> data, const std::string& name,
                                   Bitmap& bitmap, const ImageLimits& limits = {});

// True when the PNG stream has samples of at most 8 bits and no gamma or colour chunk (gAMA,
// sRGB, cHRM, iCCP) before its pixels, so that the simplified reader changes no value.
bool PngSamplesAsStored(std::span<const std::uint8_t> data);

// Blends one channel value with coverage `alpha` onto white, rounded to nearest.
inline std::uint8_t BlendOnWhite(std::uint8_t value, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace duovex
