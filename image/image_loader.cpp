#include "image/image_loader.h"

#include "image/bmp_decoder.h"
#include "image/gif_decoder.h"
#include "image/ico_decoder.h"
#include "image/image_file.h"
#include "image/image_kind.h"
#include "image/jpeg_decoder.h"
#include "image/jpeg_head.h"

namespace duovex {

void CheckImageHead(ImageKind kind, std::span<const std::uint8_t> head, std::uint64_t file_size,
                    const std::string& name) {
  switch (kind) {
    case ImageKind::kBmp:
      CheckBmpHead(head, file_size, name);
      break;
    case ImageKind::kGif:
      CheckGifHead(head, file_size, name);
      break;
    case ImageKind::kJpeg:
      CheckJpegHead(head, file_size, name);
      break;
    case ImageKind::kIco:
      CheckIcoHead(head, file_size, name);
      break;
    case ImageKind::kNone:
      break;
  }
}

void LoadImageAsBitmap(const std::string& path, Bitmap& bitmap) {
  bitmap = Bitmap();
  const ImageKind kind = ImageKindOf(path);
  if (kind == ImageKind::kNone) return;
  const std::vector<std::uint8_t> data =
      ReadImageFile(path, [&](std::span<const std::uint8_t> head, std::uint64_t file_size) {
        CheckImageHead(kind, head, file_size, path);
      });
  switch (kind) {
    case ImageKind::kBmp:
      DecodeBmp(data, path, bitmap);
      break;
    case ImageKind::kGif:
      DecodeGif(data, path, bitmap);
      break;
    case ImageKind::kJpeg:
      DecodeJpeg(data, path, bitmap);
      break;
    case ImageKind::kIco:
      DecodeIco(data, path, bitmap);
      break;
    case ImageKind::kNone:
      break;
  }
}

}  // namespace duovex
