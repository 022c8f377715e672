#pragma once
// The device-independent bitmap inside BMP files and icon entries: its header (core/OS2 and
// info headers up to v5), bit masks and palette, and its pixels in every depth and
// compression we accept. The BMP and icon readers add their own containers around it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bitmap.h"
#include "image/byte_reader.h"

namespace duovex {

enum DibCompression : std::uint32_t {
  kDibRgb = 0,
  kDibRle8 = 1,
  kDibRle4 = 2,
  kDibBitfields = 3,
};

struct DibHeader {
  std::uint32_t header_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive; see top_down
  bool top_down = false;
  int bits_per_pixel = 0;
  std::uint32_t compression = kDibRgb;
  std::array<std::uint32_t, 4> masks{};              // red, green, blue, alpha
  std::vector<std::array<std::uint8_t, 3>> palette;  // blue, green, red
  std::uint64_t end = 0;                             // offset just past header, masks and palette
};

// Parses the header at `offset`. When `pixel_offset` is given (BMP files), the palette stops
// there, which is how writers of short palettes shorten it. Sizes are not checked against the
// image limits here: an icon's height counts its mask too.
DibHeader ParseDibHeader(const ByteReader& in, std::uint64_t offset,
                         std::optional<std::uint64_t> pixel_offset);

// Bytes per row, rounded up to 4 bytes as the format requires.
std::uint64_t DibStride(std::int64_t width, int bits_per_pixel);

// Draws the `bitmap.Height()` x `bitmap.Width()` pixels stored at `offset` (the bitmap is
// already sized). When `alpha` is given and the pixels are 32-bit, it receives one alpha byte
// per pixel in bitmap order; otherwise the alpha byte is ignored.
void DecodeDibPixels(const ByteReader& in, std::uint64_t offset, const DibHeader& header,
                     Bitmap& bitmap, std::vector<std::uint8_t>* alpha = nullptr);

// Run-length encoded pixels (BI_RLE8, BI_RLE4); in dib_rle.cpp.
void DecodeDibRle(const ByteReader& in, std::uint64_t offset, const DibHeader& header,
                  Bitmap& bitmap);

}  // namespace duovex
