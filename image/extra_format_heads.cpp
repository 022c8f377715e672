#include "image/extra_format_heads.h"

#include <algorithm>
#include <array>

#include "core/error.h"
#include "image/image_limits.h"

namespace duovex {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature, the IHDR chunk's length, type and 13 bytes of fields.
constexpr std::size_t kPngHeaderBytes = 8 + 8 + 13;
constexpr std::uint64_t kDeflateBestRatio = 1032;

std::uint32_t BigEndian32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 24 |
         static_cast<std::uint32_t>(data[at + 1]) << 16 |
         static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

std::uint32_t LittleEndian(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | data[at + static_cast<std::size_t>(i)];
  return value;
}

bool StartsWith(std::span<const std::uint8_t> head, std::span<const std::uint8_t> prefix,
                std::size_t at = 0) {
  return head.size() >= at + prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), head.begin() + static_cast<std::ptrdiff_t>(at));
}

bool StartsWith(std::span<const std::uint8_t> head, const char* text, std::size_t at = 0) {
  const std::string_view prefix(text);
  return head.size() >= at + prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The sizes a header declares, against the limits alone: nothing is reserved yet.
void CheckDeclaredSize(std::int64_t width, std::int64_t height, const std::string& name) {
  CheckImageSize(width, height, ImageLimits{}, name);
}

}  // namespace

std::uint64_t PngLeastDataBytes(std::uint32_t width, std::uint32_t height, int bit_depth,
                                int colour_type) {
  int channels = 0;
  switch (colour_type) {
    case 0:
    case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;  // libpng refuses the colour type with its own words
  }
  // The pixels' bits alone (interlaced rows are rounded up to bytes pass by pass, and every
  // row has a filter byte, which only adds to this).
  const std::uint64_t bits = std::uint64_t{width} * height * static_cast<std::uint64_t>(channels) *
                             static_cast<std::uint64_t>(std::clamp(bit_depth, 1, 16));
  return bits / 8 / kDeflateBestRatio;
}

void CheckPngHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name) {
  if (!StartsWith(head, kPngSignature)) throw FormatError(name + ": not a PNG image");
  if (head.size() < kPngHeaderBytes || !StartsWith(head, "IHDR", 12)) {
    throw FormatError(name + ": damaged PNG image (no image header)");
  }
  const std::uint32_t width = BigEndian32(head, 16);
  const std::uint32_t height = BigEndian32(head, 20);
  CheckDeclaredSize(width, height, name);
  const std::uint64_t least = PngLeastDataBytes(width, height, head[24], head[25]);
  if (file_size < least) {
    throw FormatError(name + ": PNG file too short for its picture size (" + std::to_string(width) +
                      " x " + std::to_string(height) + " pixels need at least " +
                      std::to_string(least) + " bytes)");
  }
}

void CheckWebpHead(std::span<const std::uint8_t> head, std::uint64_t, const std::string& name) {
  if (!StartsWith(head, "RIFF") || !StartsWith(head, "WEBP", 8)) {
    // libwebp's demuxer also takes a bare lossless or lossy bitstream without its container.
    constexpr std::array<std::uint8_t, 3> kLossyStart = {0x9D, 0x01, 0x2A};
    const bool bare = (!head.empty() && head[0] == 0x2F) || StartsWith(head, kLossyStart, 3);
    if (!bare) throw FormatError(name + ": not a WebP image");
    return;
  }
  // The first chunk's own size fields, when the head holds them; the demuxer judges the rest.
  if (StartsWith(head, "VP8X", 12) && head.size() >= 30) {
    CheckDeclaredSize(std::int64_t{LittleEndian(head, 24, 3)} + 1,
                      std::int64_t{LittleEndian(head, 27, 3)} + 1, name);
  } else if (StartsWith(head, "VP8L", 12) && head.size() >= 25 && head[20] == 0x2F) {
    const std::uint32_t bits = LittleEndian(head, 21, 4);
    CheckDeclaredSize((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1, name);
  }
}

void CheckTiffHead(std::span<const std::uint8_t> head, std::uint64_t, const std::string& name) {
  // Classic TIFF (42) or BigTIFF (43), in either byte order.
  const bool intel = StartsWith(head, "II") && head.size() >= 4 && head[3] == 0 &&
                     (head[2] == 42 || head[2] == 43);
  const bool motorola = StartsWith(head, "MM") && head.size() >= 4 && head[2] == 0 &&
                        (head[3] == 42 || head[3] == 43);
  if (!intel && !motorola) throw FormatError(name + ": not a TIFF image");
}

void CheckHeifHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                   const std::string& name) {
  // libheif wants a file-type box among the top-level boxes; they normally start with it.
  std::uint64_t at = 0;
  while (at + 8 <= head.size()) {
    if (StartsWith(head, "ftyp", static_cast<std::size_t>(at) + 4)) return;
    std::uint64_t size = BigEndian32(head, static_cast<std::size_t>(at));
    if (size == 1) {
      if (at + 16 > head.size()) return;  // the 64-bit size lies beyond the head
      size = std::uint64_t{BigEndian32(head, static_cast<std::size_t>(at) + 8)} << 32 |
             BigEndian32(head, static_cast<std::size_t>(at) + 12);
    }
    // A box to the end of the file, or one running past it, is the last: no file-type box.
    if (size == 0 || size > file_size - at) break;
    if (size < 8) throw FormatError(name + ": not a HEIF image");
    at += size;
  }
  // Past the head with boxes still to come: those are the library's to judge.
  const bool more_boxes = at + 8 > head.size() && at + 8 <= file_size;
  if (!more_boxes) throw FormatError(name + ": not a HEIF image");
}

void CheckJxlHead(std::span<const std::uint8_t> head, std::uint64_t, const std::string& name) {
  constexpr std::array<std::uint8_t, 2> kCodestream = {0xFF, 0x0A};
  constexpr std::array<std::uint8_t, 12> kContainer = {0,   0,   0,    0x0C, 'J',  'X',
                                                       'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  if (!StartsWith(head, kCodestream) && !StartsWith(head, kContainer)) {
    throw FormatError(name + ": not a JPEG XL image");
  }
}

}  // namespace duovex
