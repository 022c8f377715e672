#pragma once
// Decodes an image file into a 24-bit bitmap, choosing the decoder by the extension alone.

#include <string>

#include "core/bitmap.h"

namespace duovex {

// Empties `bitmap` first, then fills it from the file. An extension outside bmp, gif, jpg,
// jpeg and ico (and, with `extra_formats`, png, webp, tif, tiff, heic, heif, avif and jxl)
// leaves it empty. A file that cannot be read or decoded throws (IoError or FormatError); the
// bitmap may then be partly sized.
void LoadImageAsBitmap(const std::string& path, Bitmap& bitmap, bool extra_formats = false);

}  // namespace duovex
