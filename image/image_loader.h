#pragma once
// Decodes an image file into a 24-bit bitmap, choosing the decoder by the extension alone.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_kind.h"
#include "image/image_limits.h"
#include "image/pixel_row_sink.h"

namespace duovex {

// Empties `bitmap` first, then fills it from the file. An extension outside bmp, gif, jpg,
// jpeg and ico (and, with `extra_formats`, png, webp, tif, tiff, heic, heif, avif and jxl)
// leaves it empty. A file that cannot be read or decoded throws (IoError or FormatError); the
// bitmap may then be partly sized. Every decoder checks the picture's size against `limits`.
// With `raw_formats`, camera RAW files too (image/raw_decoder.h).
void LoadImageAsBitmap(const std::string& path, Bitmap& bitmap, bool extra_formats = false,
                       const ImageLimits& limits = {}, bool raw_formats = false);

// For a format whose decoder hands over rows (JPEG, and with `raw_formats` a RAW whose picture
// is its JPEG preview): reads and decodes the file as LoadImageAsBitmap would, with the same
// checks and errors, passing the rows to `sink`, and returns true. Any other file is not
// decoded (a RAW to develop has been opened), and the answer is false.
bool LoadImageRows(const std::string& path, PixelRowSink& sink, bool extra_formats,
                   const ImageLimits& limits, bool raw_formats = false);

// The head check of ReadImageFile for a file of `kind`: the format's own header checks
// against the file's size. Throws FormatError naming `name`.
void CheckImageHead(ImageKind kind, std::span<const std::uint8_t> head, std::uint64_t file_size,
                    const std::string& name);

}  // namespace duovex
