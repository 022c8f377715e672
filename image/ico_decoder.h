#pragma once
// Windows icon files (our own reader of the icon directory; DIB and PNG entries).

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Decodes the largest image of the icon file in `data` into `bitmap`, transparent parts
// white. Throws FormatError naming `name`.
void DecodeIco(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
