#pragma once
// Which decoder a path takes: decided by the extension alone, never by the content.

#include <string>
#include <string_view>

namespace duovex {

enum class ImageKind { kNone, kBmp, kGif, kJpeg, kIco, kPng, kWebp, kTiff, kHeif, kJxl, kRaw };

// The text after the last dot of the path's last component, ASCII letters in upper case;
// empty when there is no dot after the last '/' (a ':' is an ordinary character).
std::string ImageExtension(std::string_view path);

// kNone for any extension outside BMP, GIF, JPG, JPEG and ICO, including an empty one. With
// `extra_formats` also PNG, WEBP, TIF, TIFF, HEIC, HEIF, AVIF and JXL; without, they are kNone
// as any unknown extension is.
// With `raw_formats` also the camera RAW extensions IsRawExtension names.
ImageKind ImageKindOf(std::string_view path, bool extra_formats = false, bool raw_formats = false);

// Whether the path ends in one of the camera RAW extensions (dng, cr2, cr3, nef, nrw, arw, srf,
// sr2, orf, rw2, raf, pef, srw, x3f, 3fr, iiq, rwl; letter case ignored), whatever the options.
bool IsRawExtension(std::string_view path);

}  // namespace duovex
