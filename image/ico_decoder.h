#pragma once
// Windows icon files (our own reader of the icon directory; DIB and PNG entries).

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

// Checks the icon directory at the start of an icon file of `file_size` bytes: every entry
// that lies in the head must point inside the file. Throws FormatError naming `name`.
void CheckIcoHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name);

// Decodes the largest image of the icon file in `data` into `bitmap`, transparent parts
// white. Throws FormatError naming `name`.
void DecodeIco(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
