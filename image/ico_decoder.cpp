#include "image/ico_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/byte_reader.h"
#include "image/dib_decoder.h"
#include "image/png_decoder.h"

namespace duovex {
namespace {

constexpr std::uint64_t kDirectoryHeaderSize = 6;
constexpr std::uint64_t kEntrySize = 16;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct IconEntry {
  std::span<const std::uint8_t> data;
  bool png = false;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bits_per_pixel = 0;
};

IconEntry ReadEntry(const ByteReader& in, int index) {
  const std::uint64_t at = kDirectoryHeaderSize + kEntrySize * static_cast<std::uint64_t>(index);
  IconEntry entry;
  entry.bits_per_pixel = in.U16(at + 6, "icon directory");
  const std::uint32_t size = in.U32(at + 8, "icon directory");
  const std::uint32_t offset = in.U32(at + 12, "icon directory");
  entry.data = in.Bytes(offset, size, "icon image");
  const ByteReader image(entry.data, in.name());
  entry.png = entry.data.size() >= sizeof kPngSignature &&
              std::equal(std::begin(kPngSignature), std::end(kPngSignature), entry.data.begin());
  // The directory's own width and height bytes cannot say 256 or more and often lie; the
  // sizes that count are those of the image headers.
  if (entry.png) {
    const auto ihdr = image.Bytes(16, 8, "PNG header");
    auto big_endian = [&](int i) {
      return std::int64_t{ihdr[i]} << 24 | ihdr[i + 1] << 16 | ihdr[i + 2] << 8 | ihdr[i + 3];
    };
    entry.width = big_endian(0);
    entry.height = big_endian(4);
  } else {
    const DibHeader header = ParseDibHeader(image, 0, std::nullopt);
    entry.width = header.width;
    entry.height = header.height / 2;  // the height counts the mask rows too
    entry.bits_per_pixel = header.bits_per_pixel;
  }
  return entry;
}

void DecodeDibEntry(const IconEntry& entry, const std::string& name, Bitmap& bitmap,
                    const ImageLimits& limits) {
  const ByteReader in(entry.data, name);
  DibHeader header = ParseDibHeader(in, 0, std::nullopt);
  if (header.top_down) in.Fail("icon image stored top-down");
  if (header.compression != kDibRgb && header.compression != kDibBitfields) {
    in.Fail("compressed icon image");
  }
  header.height /= 2;
  CheckImageSize(header.width, header.height, limits, name);
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  const std::uint64_t colour_bytes = DibStride(width, header.bits_per_pixel) * height;
  in.Require(header.end, colour_bytes, "icon pixels");
  bitmap.Resize(width, height);
  std::vector<std::uint8_t> alpha;
  DecodeDibPixels(in, header.end, header, bitmap, &alpha);

  // Icons with real alpha are drawn by their alpha alone; older ones (and 32-bit icons whose
  // alpha bytes are all zero) by the AND mask, whose set bits mark transparent pixels.
  if (std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 0; })) {
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = bitmap.Row(y);
      const std::uint8_t* a = alpha.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) row[3 * x + c] = BlendOnWhite(row[3 * x + c], a[x]);
      }
    }
    return;
  }
  const std::uint64_t mask_stride = DibStride(width, 1);
  const auto mask = in.Bytes(header.end + colour_bytes, mask_stride * height, "icon mask");
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* bits = mask.data() + mask_stride * row;
    std::uint8_t* dst = bitmap.Row(height - 1 - row);
    for (int x = 0; x < width; ++x) {
      if (bits[x / 8] & (0x80 >> (x % 8))) std::memset(dst + 3 * x, 0xFF, 3);
    }
  }
}

// Widths and heights come from the image headers: a PNG header may say up to 2^32 - 1 for each,
// whose product does not fit a signed 64-bit number. A negative side (a top-down bitmap, refused
// later) counts as no area.
std::uint64_t EntryArea(const IconEntry& entry) {
  const auto side = [](std::int64_t v) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(v, 0));
  };
  return side(entry.width) * side(entry.height);
}

}  // namespace

void CheckIcoHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name) {
  const ByteReader in(head, name);
  const std::uint16_t type = in.U16(2, "icon directory");
  if (in.U16(0, "icon directory") != 0 || (type != 1 && type != 2)) in.Fail("not an icon file");
  const int count = in.U16(4, "icon directory");
  if (count == 0) in.Fail("icon file holds no image");
  if (kDirectoryHeaderSize + kEntrySize * count > file_size) {
    in.Fail("truncated file (icon directory)");
  }
  for (int i = 0; i < count; ++i) {
    const std::uint64_t at = kDirectoryHeaderSize + kEntrySize * static_cast<std::uint64_t>(i);
    if (at + kEntrySize > head.size()) break;  // the rest is checked once the file is read
    const std::uint64_t size = in.U32(at + 8, "icon directory");
    const std::uint64_t offset = in.U32(at + 12, "icon directory");
    if (offset + size > file_size) in.Fail("truncated file (icon image)");
  }
}

void DecodeIco(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  CheckIcoHead(data, data.size(), name);
  const ByteReader in(data, name);
  const int count = in.U16(4, "icon directory");

  // We take the largest image, not the one of some standard icon size: more pixels give a
  // better fingerprint. Equal sizes go to the deeper colour, then to the first entry.
  IconEntry best = ReadEntry(in, 0);
  for (int i = 1; i < count; ++i) {
    IconEntry entry = ReadEntry(in, i);
    const std::uint64_t area = EntryArea(entry);
    const std::uint64_t best_area = EntryArea(best);
    if (area > best_area || (area == best_area && entry.bits_per_pixel > best.bits_per_pixel)) {
      best = entry;
    }
  }
  if (best.png) {
    DecodePngOnWhite(best.data, name, bitmap, limits);
  } else {
    DecodeDibEntry(best, name, bitmap, limits);
  }
}

}  // namespace duovex
