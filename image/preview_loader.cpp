#include "image/preview_loader.h"

#include "core/remote_path.h"
#include "image/image_file.h"
#include "image/image_kind.h"
#include "image/image_loader.h"
#include "image/jpeg_decoder.h"
#include "image/jpeg_head.h"
#include "image/raw_decoder.h"

namespace duovex {

int ChoosePreviewScale(int width, int height, int box_width, int box_height) {
  for (int denominator : {8, 4, 2}) {
    // libjpeg rounds scaled sizes up.
    const int scaled_width = (width + denominator - 1) / denominator;
    const int scaled_height = (height + denominator - 1) / denominator;
    if (scaled_width >= box_width && scaled_height >= box_height) return denominator;
  }
  return 1;
}

namespace {

PictureSize LoadRawPreview(const std::string& path, int box_width, int box_height, Bitmap& bitmap) {
  bitmap = Bitmap();
  PictureSize full;
  DecodeRawFile(path, bitmap, {}, [&](int width, int height) {
    full = {width, height};
    return ChoosePreviewScale(width, height, box_width, box_height);
  });
  if (full.width == 0) full = {bitmap.Width(), bitmap.Height()};
  return full;
}

}  // namespace

PictureSize LoadPreviewBitmap(const std::string& path, int box_width, int box_height,
                              Bitmap& bitmap, bool extra_formats) {
  // Another machine's file is never read here: no preview.
  if (IsRemotePath(path)) {
    bitmap = Bitmap();
    return {};
  }
  // The other libraries offer no reduced decode of the picture itself (an embedded thumbnail
  // is another picture), so their files are decoded at full size.
  // A RAW file reaches the preview only once listed, so it is shown whatever the option says;
  // its JPEG preview is reduced as a JPEG file is.
  if (IsRawExtension(path)) return LoadRawPreview(path, box_width, box_height, bitmap);
  if (ImageKindOf(path) != ImageKind::kJpeg) {
    LoadImageAsBitmap(path, bitmap, extra_formats);
    return {bitmap.Width(), bitmap.Height()};
  }
  bitmap = Bitmap();
  const std::vector<std::uint8_t> data =
      ReadImageFile(path, [&](std::span<const std::uint8_t> head, std::uint64_t file_size) {
        CheckJpegHead(head, file_size, path);
      });
  PictureSize full;
  DecodeJpeg(data, path, bitmap, {}, [&](int width, int height) {
    full = {width, height};
    return ChoosePreviewScale(width, height, box_width, box_height);
  });
  return full;
}

}  // namespace duovex
