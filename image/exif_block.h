#pragma once
// The EXIF block of a file's head, parsed by libexif; only the EXIF readers include this.

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace duovex {

struct ExifDataUnref {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifBlock = std::unique_ptr<ExifData, ExifDataUnref>;

// The EXIF block found in `data` (a file's head), or null when there is none or it cannot be
// parsed. The loader takes bytes until it has the block and copies what it keeps.
inline ExifBlock ReadExifBlock(const std::uint8_t* data, std::size_t size) {
  struct LoaderUnref {
    void operator()(ExifLoader* loader) const { exif_loader_unref(loader); }
  };
  const std::unique_ptr<ExifLoader, LoaderUnref> loader(exif_loader_new());
  if (!loader) return nullptr;
  exif_loader_write(loader.get(), const_cast<std::uint8_t*>(data), static_cast<unsigned>(size));
  return ExifBlock(exif_loader_get_data(loader.get()));
}

}  // namespace duovex
