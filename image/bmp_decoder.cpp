#include "image/bmp_decoder.h"

#include "image/byte_reader.h"
#include "image/dib_decoder.h"

namespace duovex {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;

struct BmpLayout {
  std::uint64_t pixel_offset = 0;
  DibHeader header;
};

// Reads the headers from `in` (the whole file or its head) and checks them against the size
// of the whole file.
BmpLayout ParseBmpHeaders(const ByteReader& in, std::uint64_t file_size,
                          const ImageLimits& limits) {
  if (in.U8(0, "file header") != 'B' || in.U8(1, "file header") != 'M') {
    in.Fail("not a Windows bitmap");
  }
  // The declared file size is often wrong in the wild and is not needed: every field is
  // checked against the real size instead.
  BmpLayout layout;
  layout.pixel_offset = in.U32(10, "pixel offset");
  layout.header = ParseDibHeader(in, kFileHeaderSize, layout.pixel_offset);
  const DibHeader& header = layout.header;
  CheckImageSize(header.width, header.height, limits, in.name());
  // Run-length data may end a picture early, so it has no least size beyond its first code.
  const bool rle = header.compression == kDibRle8 || header.compression == kDibRle4;
  const std::uint64_t pixel_bytes =
      rle ? 2 : DibStride(header.width, header.bits_per_pixel) * header.height;
  if (layout.pixel_offset > file_size || pixel_bytes > file_size - layout.pixel_offset) {
    in.Fail("truncated file (pixel data)");
  }
  return layout;
}

}  // namespace

void CheckBmpHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name, const ImageLimits& limits) {
  ParseBmpHeaders(ByteReader(head, name), file_size, limits);
}

void DecodeBmp(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  const ByteReader in(data, name);
  const BmpLayout layout = ParseBmpHeaders(in, data.size(), limits);
  bitmap.Resize(static_cast<int>(layout.header.width), static_cast<int>(layout.header.height));
  DecodeDibPixels(in, layout.pixel_offset, layout.header, bitmap);
}

}  // namespace duovex
