#pragma once
// GIF files through giflib: the first frame only, at the frame's own size.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Checks the signature and screen descriptor at the start of a GIF file of `file_size` bytes.
// Throws FormatError naming `name`.
void CheckGifHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name);

// Decodes the first frame of the GIF in `data` into `bitmap`; its transparent colour is
// white. Throws FormatError naming `name`.
void DecodeGif(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
