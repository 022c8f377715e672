#pragma once
// GIF files through giflib: the first frame only, at the frame's own size.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Decodes the first frame of the GIF in `data` into `bitmap`; its transparent colour is
// white. Throws FormatError naming `name`.
void DecodeGif(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
