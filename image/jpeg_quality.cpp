#include "image/jpeg_quality.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/regular_file.h"
#include "image/image_kind.h"

namespace duovex {
namespace {

// The tables sit in the markers before the first scan, well inside the head.
constexpr std::size_t kHeadBytes = 256 * 1024;

// The base luminance table encoders scale by quality, in natural (row by row) order.
constexpr std::array<int, 64> kBaseLuminance{
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Where the k-th entry of a DQT segment (zigzag order) sits in natural order.
constexpr std::array<int, 64> kNaturalOfZigzag{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// `table` in the segment's (zigzag) order.
int QualityOfTable(const std::array<int, 64>& table) {
  long sum = 0;
  long base = 0;
  bool all_ones = true;
  for (std::size_t k = 0; k < table.size(); ++k) {
    all_ones = all_ones && table[k] == 1;
    // Baseline tables stop at 255: a clamped entry no longer shows the scale.
    if (table[k] >= 255) continue;
    sum += table[k];
    base += kBaseLuminance[static_cast<std::size_t>(kNaturalOfZigzag[k])];
  }
  if (all_ones) return 100;
  if (base == 0) return 1;  // every entry clamped: the lowest quality there is
  // The encoder's scale in percent; quality q scales by 5000/q below 50 and 200-2q above.
  const double scale = 100.0 * static_cast<double>(sum) / static_cast<double>(base);
  const double quality = scale <= 100.0 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
  return static_cast<int>(std::clamp(std::lround(quality), 1L, 100L));
}

}  // namespace

int JpegQualityOf(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return -1;
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return -1;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return -1;             // end, or a scan before any table
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(data[at + 2]) << 8) | data[at + 3];
    if (length < 2 || at + 2 + length > size) return -1;
    if (marker == 0xDB) {
      std::size_t table = at + 4;
      const std::size_t end = at + 2 + length;
      while (table < end) {
        const int precision = data[table] >> 4;
        const int id = data[table] & 0x0F;
        const std::size_t bytes = precision == 0 ? 64 : 128;
        if (precision > 1 || table + 1 + bytes > end) return -1;
        if (id == 0) {
          std::array<int, 64> values{};
          for (std::size_t k = 0; k < 64; ++k) {
            const std::uint8_t* at_value = data + table + 1 + (precision == 0 ? k : 2 * k);
            values[k] = precision == 0 ? at_value[0] : (at_value[0] << 8) | at_value[1];
          }
          return QualityOfTable(values);
        }
        table += 1 + bytes;
      }
    }
    at += 2 + length;
  }
  return -1;
}

int ReadJpegQuality(const std::string& path) {
  if (ImageKindOf(path) != ImageKind::kJpeg) return -1;
  const std::vector<std::uint8_t> head = ReadHeadOrNothing(path, kHeadBytes);
  return JpegQualityOf(head.data(), head.size());
}

}  // namespace duovex
