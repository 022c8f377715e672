#include "image/png_decoder.h"

#include <png.h>

#include <vector>

#include "core/error.h"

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
  PngImage png;
  png_image* image = png.get();
  if (!png_image_begin_read_from_memory(image, data.data(), data.size())) {
    throw FormatError(name + ": damaged PNG image (" + image->message + ")");
  }
  CheckImageSize(image->width, image->height, limits, name);
  image->format = PNG_FORMAT_BGRA;
  // Without this, 16-bit samples would be taken as linear light and re-encoded; we want the
  // stored values, only narrowed to 8 bits.
  image->flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(*image));
  if (!png_image_finish_read(image, nullptr, pixels.data(), 0, nullptr)) {
    throw FormatError(name + ": damaged PNG image (" + image->message + ")");
  }
  const int width = static_cast<int>(image->width);
  const int height = static_cast<int>(image->height);
  bitmap.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y) * width * 4;
    std::uint8_t* dst = bitmap.Row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t alpha = src[4 * x + 3];
      for (int c = 0; c < 3; ++c) dst[3 * x + c] = BlendOnWhite(src[4 * x + c], alpha);
    }
  }
}

}  // namespace duovex
