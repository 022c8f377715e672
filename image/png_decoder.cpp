#include "image/png_decoder.h"

#include <png.h>

#include <algorithm>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/flatten_on_white.h"

namespace duovex {
namespace {

// libpng's simplified reader keeps its longjmp inside the library and reports failure as a
// return value, so no jump ever crosses our frames. Freeing is safe to repeat.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }

 private:
  png_image image_{};
};

}  // namespace

bool PngSamplesAsStored(std::span<const std::uint8_t> data) {
  auto type_is = [&](std::size_t at, const char* type) {
    return std::equal(type, type + 4, data.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  };
  std::size_t at = 8;  // past the signature
  while (data.size() >= 8 && at <= data.size() - 8) {
    const std::uint64_t length =
        std::uint64_t{data[at]} << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
    if (type_is(at + 4, "IDAT")) return true;
    if (type_is(at + 4, "gAMA") || type_is(at + 4, "sRGB") || type_is(at + 4, "cHRM") ||
        type_is(at + 4, "iCCP")) {
      return false;
    }
    if (type_is(at + 4, "IHDR") && (length < 13 || at + 16 >= data.size() || data[at + 16] > 8)) {
      return false;
    }
    if (length > data.size() - at - 8) return false;
    at += 12 + static_cast<std::size_t>(length);
  }
  return false;  // no pixels found: the simplified reader says what is wrong
}

void DecodePngOnWhite(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                      const ImageLimits& limits) {
  if (PngSamplesAsStored(data)) {
    DecodePng(data, name, bitmap, limits);
  } else {
    DecodePngWithSimplifiedReader(data, name, bitmap, limits);
  }
}

void DecodePngWithSimplifiedReader(std::span<const std::uint8_t> data, const std::string& name,
                                   Bitmap& bitmap, const ImageLimits& limits) {
  // The least zlib data for the declared rows, before libpng is asked for anything.
  CheckPngHead(data, data.size(), name);
  PngImage png;
  png_image* image = png.get();
  if (!png_image_begin_read_from_memory(image, data.data(), data.size())) {
    throw FormatError(name + ": damaged PNG image (" + image->message + ")");
  }
  const int width = static_cast<int>(image->width);
  const int height = static_cast<int>(image->height);
  CheckImageSize(image->width, image->height, limits, name);
  // libpng's four-byte pixels go into the bitmap's own storage and are flattened there.
  ReserveDecodeBytes(std::int64_t{width} * height * 4, limits, name);
  image->format = PNG_FORMAT_BGRA;
  // Without this, 16-bit samples would be taken as linear light and re-encoded; we want the
  // stored values, only narrowed to 8 bits.
  image->flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  if (!png_image_finish_read(image, nullptr, FourBytePixels(bitmap, width, height), 0, nullptr)) {
    throw FormatError(name + ": damaged PNG image (" + image->message + ")");
  }
  FlattenFourBytePixels(bitmap, width, height, ChannelOrder::kBgra);
}

}  // namespace duovex
