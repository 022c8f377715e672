#pragma once
// The decoders of the extra formats, each through the library made for its format: PNG
// (libpng), WebP (libwebp), TIFF (libtiff), HEIF, HEIC and AVIF (libheif), JPEG XL (libjxl).
// Only each one's own glue file sees its library.
//
// All of them take the first frame or page of an animated or multi-page file, flatten
// transparency on white as icons are, narrow wider samples to 8 bits by rounding and turn
// grey, palette and CMYK pictures into blue, green, red. Metadata is ignored: no colour
// profile, gamma or orientation is applied, so the fingerprint is of the pixels as stored.
// Each checks the declared size against `limits` before allocating for the pixels and throws
// FormatError naming `name` for a file it cannot decode.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"

namespace duovex {

void DecodePng(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});
void DecodeWebp(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits = {});
void DecodeTiff(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits = {});
void DecodeHeif(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits = {});
void DecodeJxl(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {});

}  // namespace duovex
