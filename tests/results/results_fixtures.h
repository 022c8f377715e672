/*
 * Builds the inputs in memory, so a test can state just the values it cares about. Records made
 * from sizes and a seed go into the file entries of a working set, where pairs refer to files by
 * their position; the bitmap builder stands apart and returns the bytes of a whole image file.
 */
#pragma once
// Working sets, records and small image files built in code for the results tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/working_sets.h"

namespace duovex::test {

// A complete record whose cells and means follow `seed`, so two records differ in every cell.
inline FingerprintRecord MakeRecord(std::int32_t height, std::int32_t width, std::int32_t size,
                                    int seed = 0) {
  FingerprintRecord record;
  record.Height = height;
  record.Width = width;
  record.FileSize = size;
  // Seed 1 gives 1, 8, 15 and so on. Seeds that differ by a multiple of 256 give the same cells.
  for (int i = 0; i < kCellCount; ++i) record.Cells[i] = (i * 7 + seed) % 256;
  record.MeanBlue = (seed + 10) % 256;
  record.MeanGreen = (seed + 20) % 256;
  record.MeanRed = (seed + 30) % 256;
  return record;
}

struct SetsFile {
  std::string path;
  FingerprintRecord record;
  std::int32_t tag = kTagNew;
};

inline WorkingSets MakeSets(const std::vector<SetsFile>& files,
                            const std::vector<PairEntry>& pairs) {
  // Only files, fingerprints and pairs are filled; a test that needs rows or digests adds them
  // itself.
  WorkingSets sets;
  for (const SetsFile& file : files) {
    WorkingFile entry{.path = file.path};
    entry.SetTag(file.tag);
    sets.files.push_back(entry);
    // Pushed together with the file entry, so one index names both.
    sets.fingerprints.push_back(std::make_shared<CompactRecord>(file.record));
  }
  sets.pairs = pairs;
  return sets;
}

// An uncompressed 24-bit BMP of one colour (bottom-up rows padded to 4 bytes).
inline std::string Bmp24(int width, int height, std::uint8_t blue, std::uint8_t green,
                         std::uint8_t red) {
  // A width of 3 needs 9 bytes, rounded up to 12.
  const std::uint32_t row_bytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixel_bytes = row_bytes * static_cast<std::uint32_t>(height);
  std::string out;
  auto put16 = [&](std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  };
  // BMP numbers are little-endian, so the low half goes first.
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  out += "BM";
  put32(14 + 40 + pixel_bytes);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(pixel_bytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out += static_cast<char>(blue);
      out += static_cast<char>(green);
      out += static_cast<char>(red);
    }
    out.append(row_bytes - static_cast<std::uint32_t>(width) * 3, '\0');
  }
  return out;
}

}  // namespace duovex::test
