// The libheif glue for HEIF, HEIC and AVIF files: the primary image, decoded by whichever HEVC
// or AV1 decoder libheif was built with. Its geometric transformations (rotation, mirroring,
// cropping) are metadata like a JPEG's orientation tag and are ignored: the pixels as stored.

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/flatten_on_white.h"
#include "image/heif_grid_check.h"

namespace duovex {
namespace {

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// Bits per sample beyond which we ask libheif for 16-bit samples and round them ourselves.
constexpr int kEightBits = 8;

}  // namespace

void DecodeHeif(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits) {
  auto check = [&](const heif_error& error) {
    if (error.code == heif_error_Ok) return;
    const std::string text = error.message != nullptr ? error.message : "unknown error";
    // libheif's own size check, on the stored size before it allocates anything.
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
      throw FormatError(name + ": image too large (" + text + ")");
    }
    throw FormatError(name + ": damaged HEIF image (" + text + ")");
  };
  CheckHeifHead(data, data.size(), name);
  CheckHeifGridTiles(data, name);
  std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (!context) throw FormatError(name + ": cannot start the HEIF decoder");
  // The stored size, which the handle does not report once transformations are ignored, is
  // checked by libheif against this before any decoding.
  heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(limits.max_side));
  // `data` outlives the context, so libheif need not copy it.
  check(
      heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr));
  heif_image_handle* raw_handle = nullptr;
  check(heif_context_get_primary_image_handle(context.get(), &raw_handle));
  std::unique_ptr<heif_image_handle, HandleDeleter> handle(raw_handle);

  CheckImageSize(heif_image_handle_get_width(handle.get()),
                 heif_image_handle_get_height(handle.get()), limits, name);
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  const bool wide = bits > kEightBits;
  // libheif's four channels of one or two bytes, and beside them first its decoded planes (at
  // most three samples a pixel), then the bitmap.
  const std::int64_t area = std::int64_t{heif_image_handle_get_width(handle.get())} *
                            heif_image_handle_get_height(handle.get());
  ReserveDecodeBytes(area * (wide ? 8 + 6 : 4 + 3), limits, name);
  std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  if (!options) throw FormatError(name + ": cannot start the HEIF decoder");
  options->ignore_transformations = 1;
  heif_image* raw_image = nullptr;
  check(heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB,
                          wide ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA,
                          options.get()));
  std::unique_ptr<heif_image, ImageDeleter> image(raw_image);

  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  CheckImageSize(width, height, limits, name);
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr || stride < width * (wide ? 8 : 4)) {
    throw FormatError(name + ": unexpected HEIF pixel layout");
  }
  bitmap.Resize(width, height);
  if (!wide) {
    for (int y = 0; y < height; ++y) {
      PutRowOnWhite(plane + std::size_t{static_cast<unsigned>(stride)} * y, width,
                    ChannelOrder::kRgba, bitmap, y);
    }
    return;
  }
  const int range_bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  const std::uint32_t max = (1u << (range_bits > 0 && range_bits <= 16 ? range_bits : 16)) - 1;
  std::vector<std::uint8_t> row(std::size_t{static_cast<unsigned>(width)} * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = plane + std::size_t{static_cast<unsigned>(stride)} * y;
    for (std::size_t i = 0; i < row.size(); ++i) {
      row[i] = NarrowSample(std::min<std::uint32_t>(src[2 * i] | src[2 * i + 1] << 8, max), max);
    }
    PutRowOnWhite(row.data(), width, ChannelOrder::kRgba, bitmap, y);
  }
}

}  // namespace duovex
