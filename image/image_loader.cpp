/*
 * Turns a path into decoded pixels: the extension picks the kind, the file is read with that
 * kind's head check, and the matching decoder gets the bytes. LoadImageAsBitmap fills a whole
 * bitmap, while LoadImageRows serves the kinds that can pass rows to a sink. RAW files take their
 * own route in both, by path instead of by bytes.
 */
#include "image/image_loader.h"

#include "core/content_digest.h"
#include "image/bmp_decoder.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/gif_decoder.h"
#include "image/ico_decoder.h"
#include "image/image_file.h"
#include "image/image_kind.h"
#include "image/jpeg_decoder.h"
#include "image/jpeg_head.h"
#include "image/raw_decoder.h"

namespace duovex {

void CheckImageHead(ImageKind kind, std::span<const std::uint8_t> head, std::uint64_t file_size,
                    const std::string& name) {
  switch (kind) {
    case ImageKind::kBmp: CheckBmpHead(head, file_size, name); break;
    case ImageKind::kGif: CheckGifHead(head, file_size, name); break;
    case ImageKind::kJpeg: CheckJpegHead(head, file_size, name); break;
    case ImageKind::kIco: CheckIcoHead(head, file_size, name); break;
    case ImageKind::kPng: CheckPngHead(head, file_size, name); break;
    case ImageKind::kWebp: CheckWebpHead(head, file_size, name); break;
    case ImageKind::kTiff: CheckTiffHead(head, file_size, name); break;
    case ImageKind::kHeif: CheckHeifHead(head, file_size, name); break;
    case ImageKind::kJxl: CheckJxlHead(head, file_size, name); break;
    // LibRaw parses a RAW's header itself; its glue checks the declared sensor against the
    // limits before it allocates any pixels.
    case ImageKind::kRaw:
    case ImageKind::kNone: break;
  }
}

namespace {

std::vector<std::uint8_t> ReadCheckedFile(const std::string& path, ImageKind kind,
                                          const ImageLimits& limits) {
  std::vector<std::uint8_t> data =
      ReadImageFile(path, [&](std::span<const std::uint8_t> head, std::uint64_t file_size) {
        // Runs after the first small read, and a throw from here keeps ReadImageFile from reading
        // the rest.
        CheckImageHead(kind, head, file_size, path);
      });
  // Taken over the whole file before decoding, so it is set even when the decoder then throws.
  if (limits.content_digest != nullptr) *limits.content_digest = DigestOfBytes(data);
  return data;
}

}  // namespace

bool LoadImageRows(const std::string& path, PixelRowSink& sink, bool extra_formats,
                   const ImageLimits& limits, bool raw_formats) {
  const ImageKind kind = ImageKindOf(path, extra_formats, raw_formats);
  if (kind == ImageKind::kRaw) return DecodeRawFileRows(path, sink, limits);
  // False tells the caller that the sink got no rows and that the picture has to come from
  // LoadImageAsBitmap.
  if (kind != ImageKind::kJpeg) return false;
  // The temporary byte vector lives until the call ends, so the decoder's view of it stays valid
  // throughout.
  DecodeJpegRows(ReadCheckedFile(path, ImageKind::kJpeg, limits), path, sink, limits);
  return true;
}

void LoadImageAsBitmap(const std::string& path, Bitmap& bitmap, bool extra_formats,
                       const ImageLimits& limits, bool raw_formats) {
  // Done before anything can return or throw, so a reused bitmap does not keep the previous file's
  // picture.
  bitmap.Resize(0, 0);
  const ImageKind kind = ImageKindOf(path, extra_formats, raw_formats);
  if (kind == ImageKind::kNone) return;
  // A RAW's sensor data, most of the file, is read only when the picture is developed from it.
  if (kind == ImageKind::kRaw) return DecodeRawFile(path, bitmap, limits);
  const std::vector<std::uint8_t> data = ReadCheckedFile(path, kind, limits);
  switch (kind) {
    case ImageKind::kBmp: DecodeBmp(data, path, bitmap, limits); break;
    case ImageKind::kGif: DecodeGif(data, path, bitmap, limits); break;
    case ImageKind::kJpeg: DecodeJpeg(data, path, bitmap, limits); break;
    case ImageKind::kIco: DecodeIco(data, path, bitmap, limits); break;
    case ImageKind::kPng: DecodePng(data, path, bitmap, limits); break;
    case ImageKind::kWebp: DecodeWebp(data, path, bitmap, limits); break;
    case ImageKind::kTiff: DecodeTiff(data, path, bitmap, limits); break;
    case ImageKind::kHeif: DecodeHeif(data, path, bitmap, limits); break;
    case ImageKind::kJxl: DecodeJxl(data, path, bitmap, limits); break;
    // Both kinds have returned above; they are listed so that the switch names every ImageKind.
    case ImageKind::kRaw:
    case ImageKind::kNone: break;
  }
}

}  // namespace duovex
