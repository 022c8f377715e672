#include "image/exif_orientation.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/error.h"
#include "core/parallel_work.h"
#include "core/regular_file.h"
#include "core/remote_path.h"
#include "image/exif_block.h"
#include "image/image_kind.h"

namespace duovex {
namespace {

// The EXIF block is an APP1 segment of at most 64 KiB and comes first, right after the start
// marker (at most after a JFIF APP0): the head of the file is enough.
constexpr std::size_t kHeadBytes = 128 * 1024;
// The head is handed to the loader in pieces of this size, and reading stops as soon as the
// loader has the block or knows there is none: most files need only the first piece, and a
// tolerant run reads the head of every JPEG of the list.
constexpr std::size_t kPieceBytes = 8 * 1024;

int OrientationOfBlock(const ExifBlock& exif) {
  if (!exif) return 1;
  ExifEntry* entry = exif_data_get_entry(exif.get(), EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2) {
    return 1;
  }
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

struct LoaderUnref {
  void operator()(ExifLoader* loader) const { exif_loader_unref(loader); }
};

}  // namespace

int ExifOrientationOf(const std::uint8_t* data, std::size_t size) {
  return OrientationOfBlock(ReadExifBlock(data, size));
}

int ReadExifOrientation(const std::string& path) {
  // Another machine's file is never read here: taken as upright.
  if (IsRemotePath(path) || ImageKindOf(path) != ImageKind::kJpeg) return 1;
  // The same bytes the loader would get from the whole head at once, fed as it asks for them;
  // a file that cannot be read says nothing, as before.
  try {
    RegularFile file(path);
    const std::unique_ptr<ExifLoader, LoaderUnref> loader(exif_loader_new());
    if (!loader) return 1;
    std::vector<std::uint8_t> piece(kPieceBytes);
    std::size_t total = 0;
    while (total < kHeadBytes) {
      const std::size_t got =
          file.ReadUpTo(piece.data(), std::min(kPieceBytes, kHeadBytes - total));
      if (got == 0) break;
      total += got;
      if (exif_loader_write(loader.get(), piece.data(), static_cast<unsigned>(got)) == 0) break;
    }
    return OrientationOfBlock(ExifBlock(exif_loader_get_data(loader.get())));
  } catch (const Error&) {
    return 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

std::vector<std::uint8_t> ReadOrientations(const std::vector<WorkingFile>& files, int threads) {
  // Each file is opened and its head read on its own, so the list is shared out among the
  // threads; each part writes only its own entries.
  std::vector<std::uint8_t> orientations(files.size(), 1);
  ParallelWork work(threads);
  work.ForEachPart(files.size(), 256, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      orientations[i] = static_cast<std::uint8_t>(ReadExifOrientation(files[i].path));
  });
  return orientations;
}

}  // namespace duovex
