#include "image/bmp_decoder.h"

#include "image/byte_reader.h"
#include "image/dib_decoder.h"

namespace duovex {

namespace {
constexpr std::uint64_t kFileHeaderSize = 14;
}

void DecodeBmp(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  const ByteReader in(data, name);
  if (in.U8(0, "file header") != 'B' || in.U8(1, "file header") != 'M') {
    in.Fail("not a Windows bitmap");
  }
  // The declared file size is often wrong in the wild and is not needed: every field is
  // checked against the real size instead.
  const std::uint64_t pixel_offset = in.U32(10, "pixel offset");
  const DibHeader header = ParseDibHeader(in, kFileHeaderSize, pixel_offset);
  CheckImageSize(header.width, header.height, limits, name);
  if (header.compression != kDibRle8 && header.compression != kDibRle4) {
    in.Require(pixel_offset, DibStride(header.width, header.bits_per_pixel) * header.height,
               "pixel data");
  }
  bitmap.Resize(static_cast<int>(header.width), static_cast<int>(header.height));
  DecodeDibPixels(in, pixel_offset, header, bitmap);
}

}  // namespace duovex
