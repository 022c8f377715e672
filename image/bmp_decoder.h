#pragma once
// Windows bitmap files (our own reader; the format is small and stable).

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Decodes the BMP file held in `data` into `bitmap`; throws FormatError naming `name`.
void DecodeBmp(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
