/*
 * Maps a path to the decoder kind by comparing its upper-cased extension with fixed names.
 * ImageKindOf and IsRawExtension both go through ImageExtension, so they agree on what counts as
 * an extension.
 */
#include "image/image_kind.h"

namespace duovex {

std::string ImageExtension(std::string_view path) {
  // Whichever of dot and slash comes last decides: "a.b/c" stops at the slash and has no
  // extension, "x.tar.gz" gives "GZ", and "name." gives an empty text.
  const std::size_t last = path.find_last_of("./");
  if (last == std::string_view::npos || path[last] != '.') return {};
  std::string extension(path.substr(last + 1));
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension;
}

namespace {

// The folder walk has its own lower-case copy (collect/scan_folder.h), below this layer.
constexpr std::string_view kRawExtensions[] = {"DNG", "CR2", "CR3", "NEF", "NRW", "ARW",
                                               "SRF", "SR2", "ORF", "RW2", "RAF", "PEF",
                                               "SRW", "X3F", "3FR", "IIQ", "RWL"};

}  // namespace

bool IsRawExtension(std::string_view path) {
  const std::string extension = ImageExtension(path);
  for (std::string_view raw : kRawExtensions) {
    if (extension == raw) return true;
  }
  return false;
}

ImageKind ImageKindOf(std::string_view path, bool extra_formats, bool raw_formats) {
  // Tested before `extra_formats`, so RAW files are recognised without that option; with
  // `raw_formats` off, a DNG falls through to kNone.
  if (raw_formats && IsRawExtension(path)) return ImageKind::kRaw;
  const std::string extension = ImageExtension(path);
  if (extension == "BMP") return ImageKind::kBmp;
  if (extension == "GIF") return ImageKind::kGif;
  if (extension == "JPG" || extension == "JPEG") return ImageKind::kJpeg;
  if (extension == "ICO") return ImageKind::kIco;
  if (!extra_formats) return ImageKind::kNone;
  if (extension == "PNG") return ImageKind::kPng;
  if (extension == "WEBP") return ImageKind::kWebp;
  if (extension == "TIF" || extension == "TIFF") return ImageKind::kTiff;
  if (extension == "HEIC" || extension == "HEIF" || extension == "AVIF") return ImageKind::kHeif;
  if (extension == "JXL") return ImageKind::kJxl;
  return ImageKind::kNone;
}

}  // namespace duovex
