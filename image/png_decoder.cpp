#include "image/png_decoder.h"

#include <png.h>

#include "core/error.h"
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

void DecodePngOnWhite(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                      const ImageLimits& limits) {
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
