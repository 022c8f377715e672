#include "image/jpeg_head.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/error.h"

namespace duovex {
namespace {

constexpr int kMaxComponents = 10;  // libjpeg's own limit

std::uint64_t CeilDivide(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

bool IsStartOfFrame(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Finds the next marker as libjpeg does: bytes up to a 0xFF are skipped, then fill bytes;
// 0xFF 0x00 is no marker. Returns the marker code and moves `at` past it; nullopt at the end.
std::optional<int> NextMarker(std::span<const std::uint8_t> data, std::size_t& at) {
  for (;;) {
    while (at < data.size() && data[at] != 0xFF) ++at;
    while (at < data.size() && data[at] == 0xFF) ++at;
    if (at >= data.size()) return std::nullopt;
    const int code = data[at++];
    if (code != 0) return code;
  }
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]);
}

}  // namespace

std::uint64_t JpegLeastDataBytes(const JpegFrame& frame) {
  const bool arithmetic = frame.marker >= 0xC8;
  const bool lossless = (frame.marker & 0x03) == 0x03;
  const bool progressive = (frame.marker & 0x03) == 0x02;
  const bool hierarchical = (frame.marker & 0x04) != 0;  // libjpeg refuses these anyway
  if (arithmetic || hierarchical || frame.components.empty()) return 0;
  int max_horizontal = 1, max_vertical = 1;
  for (const JpegComponent& c : frame.components) {
    max_horizontal = std::max(max_horizontal, c.horizontal);
    max_vertical = std::max(max_vertical, c.vertical);
  }
  std::uint64_t total_bits = 0;
  std::uint64_t fewest_blocks = UINT64_MAX;
  for (const JpegComponent& c : frame.components) {
    // A component's own size, as libjpeg computes it from its sampling factors.
    const std::uint64_t width =
        CeilDivide(std::uint64_t{frame.width} * c.horizontal, max_horizontal);
    const std::uint64_t height = CeilDivide(std::uint64_t{frame.height} * c.vertical, max_vertical);
    const std::uint64_t units =
        lossless ? width * height : CeilDivide(width, 8) * CeilDivide(height, 8);
    total_bits += lossless ? units : 2 * units;
    fewest_blocks = std::min(fewest_blocks, units);
  }
  return (progressive ? fewest_blocks : total_bits) / 8;
}

void RequireJpegDataBytes(const JpegFrame& frame, std::uint64_t file_size,
                          const std::string& name) {
  const std::uint64_t least = JpegLeastDataBytes(frame);
  if (file_size < least) {
    throw FormatError(name + ": JPEG file too short for its picture size (" +
                      std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                      " pixels need at least " + std::to_string(least) + " bytes)");
  }
}

void CheckJpegHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                   const std::string& name) {
  if (head.size() < 2 || head[0] != 0xFF || head[1] != 0xD8) {
    throw FormatError(name + ": not a JPEG image");
  }
  std::size_t at = 2;
  for (;;) {
    const std::optional<int> marker = NextMarker(head, at);
    // Start of scan or end of image before any frame: libjpeg reports that itself.
    if (!marker || *marker == 0xDA || *marker == 0xD9) return;
    if ((*marker >= 0xD0 && *marker <= 0xD8) || *marker == 0x01) continue;  // no length
    if (at + 2 > head.size()) return;
    const std::uint32_t length = BigEndian16(head, at);
    if (IsStartOfFrame(*marker)) {
      if (at + 8 > head.size()) return;
      const int count = head[at + 7];
      if (count < 1 || count > kMaxComponents || length < 8u + 3u * count ||
          at + 8 + 3 * static_cast<std::size_t>(count) > head.size()) {
        return;  // libjpeg refuses a malformed frame header with its own words
      }
      std::array<JpegComponent, kMaxComponents> components{};
      for (int i = 0; i < count; ++i) {
        const std::uint8_t sampling = head[at + 8 + 3 * static_cast<std::size_t>(i) + 1];
        components[i] = {.horizontal = std::clamp(sampling >> 4, 1, 4),
                         .vertical = std::clamp(sampling & 0x0F, 1, 4)};
      }
      const JpegFrame frame{.marker = *marker,
                            .width = BigEndian16(head, at + 5),
                            .height = BigEndian16(head, at + 3),
                            .components = std::span(components.data(), count)};
      RequireJpegDataBytes(frame, file_size, name);
      return;
    }
    at += length;
  }
}

}  // namespace duovex
