#include "image/exif_orientation.h"

#include <memory>
#include <new>

#include "core/error.h"
#include "core/regular_file.h"
#include "core/remote_path.h"
#include "image/exif_block.h"
#include "image/image_kind.h"

namespace duovex {
namespace {

// The EXIF block is an APP1 segment of at most 64 KiB and comes first, right after the start
// marker (at most after a JFIF APP0): the head of the file is enough.
constexpr std::size_t kHeadBytes = 128 * 1024;

}  // namespace

int ExifOrientationOf(const std::uint8_t* data, std::size_t size) {
  const ExifBlock exif = ReadExifBlock(data, size);
  if (!exif) return 1;
  ExifEntry* entry = exif_data_get_entry(exif.get(), EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2) {
    return 1;
  }
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

int ReadExifOrientation(const std::string& path) {
  // Another machine's file is never read here: taken as upright.
  if (IsRemotePath(path) || ImageKindOf(path) != ImageKind::kJpeg) return 1;
  const std::vector<std::uint8_t> head = ReadHeadOrNothing(path, kHeadBytes);
  return ExifOrientationOf(head.data(), head.size());
}

std::vector<std::uint8_t> ReadOrientations(const std::vector<WorkingFile>& files) {
  std::vector<std::uint8_t> orientations;
  orientations.reserve(files.size());
  for (const WorkingFile& file : files) {
    orientations.push_back(static_cast<std::uint8_t>(ReadExifOrientation(file.path)));
  }
  return orientations;
}

}  // namespace duovex
