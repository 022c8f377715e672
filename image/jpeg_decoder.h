#pragma once
// JPEG files through libjpeg (the library's default decompression parameters).

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"
#include "image/pixel_row_sink.h"

namespace duovex {

// Given the image's full width and height, returns the scale denominator to decode at: 1
// (full size), 2, 4 or 8.
using JpegScaleChooser = std::function<int(int width, int height)>;

// Decodes the JPEG in `data` into `bitmap` in colour; greyscale files give grey pixels,
// CMYK and YCCK files are converted to RGB. Decodes at full size unless `choose_scale` asks
// for a reduction. Throws FormatError naming `name`.
void DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits = {}, const JpegScaleChooser& choose_scale = {});

// The same decoding at full size, handing the rows to `sink` instead of filling a bitmap; the
// pixels reserved in `limits.reservation` are what the sink asks for.
void DecodeJpegRows(std::span<const std::uint8_t> data, const std::string& name, PixelRowSink& sink,
                    const ImageLimits& limits = {});

}  // namespace duovex
