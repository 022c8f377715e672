#pragma once
// Windows bitmap files (our own reader; the format is small and stable).

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Checks the headers at the start of a BMP file of `file_size` bytes (all of them lie in the
// head of any bitmap we accept) and that the file is long enough for the declared pixels.
// Throws FormatError naming `name`.
void CheckBmpHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name, const ImageLimits& limits = {});

// Decodes the BMP file held in `data` into `bitmap`; throws FormatError naming `name`.
void DecodeBmp(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
