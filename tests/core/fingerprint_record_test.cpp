/*
 * Pins the byte layout of a fingerprint record: where its fields start, in which byte order, and
 * how a grid cell maps to its index. One test fills a record with telling values, writes it,
 * checks the bytes and reads them back; the other covers the zero record and the index formula.
 */
#include "core/fingerprint_record.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>

namespace duovex {
namespace {

// The top byte is widened before its shift because as an int it could reach the sign bit.
std::uint32_t U32At(const std::array<std::uint8_t, kRecordSize>& bytes, std::size_t offset) {
  return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
         (std::uint32_t{bytes[offset + 3]} << 24);
}

TEST(FingerprintRecord, WritesEveryFieldLittleEndianAtItsOffset) {
  FingerprintRecord r;
  r.Height = 480;
  r.Width = -2;  // two's complement
  // Each cell holds its own index, so a cell written to the wrong place shows.
  for (int i = 0; i < kCellCount; ++i) r.Cells[i] = i;
  r.MeanBlue = 1;
  r.MeanGreen = 2;
  r.MeanRed = 255;
  r.FileSize = static_cast<std::int32_t>(0xC0000000u);  // low 32 bits of a 3 GiB file
  r.CropTop = 0.25f;
  r.CropBottom = 1.0f;
  r.CropLeft = 0.0f;
  r.CropRight = 0.75f;
  r.CropState = kCropStateDone;
  r.Reserved = {7, 8, 9};

  std::array<std::uint8_t, kRecordSize> bytes{};
  r.WriteTo(bytes);

  struct Field {
    std::size_t offset;
    std::uint32_t bits;
  };
  const Field fields[] = {
      {.offset = 0, .bits = 480},
      {.offset = 4, .bits = 0xFFFFFFFEu},
      {.offset = 8, .bits = 0},
      {.offset = 8 + 4 * 299, .bits = 299},
      {.offset = 1208, .bits = 1},
      {.offset = 1212, .bits = 2},
      {.offset = 1216, .bits = 255},
      {.offset = 1220, .bits = 0xC0000000u},
      {.offset = 1224, .bits = std::bit_cast<std::uint32_t>(0.25f)},
      {.offset = 1228, .bits = 0x3F800000u},
      {.offset = 1232, .bits = 0},
      {.offset = 1236, .bits = std::bit_cast<std::uint32_t>(0.75f)},
  };
  for (const Field& f : fields) EXPECT_EQ(U32At(bytes, f.offset), f.bits) << "offset " << f.offset;
  EXPECT_EQ(bytes[0], 0xE0);  // least significant byte first
  EXPECT_EQ(bytes[1240], 50);
  EXPECT_EQ(bytes[1241], 7);
  EXPECT_EQ(bytes[1243], 9);

  // Comparing whole byte arrays also covers the cells and reserved bytes the table leaves out.
  const FingerprintRecord back = FingerprintRecord::ReadFrom(bytes);
  std::array<std::uint8_t, kRecordSize> again{};
  back.WriteTo(again);
  EXPECT_EQ(bytes, again);
  EXPECT_EQ(back.FileSize, r.FileSize);
  EXPECT_LT(back.FileSize, 0);
}

TEST(FingerprintRecord, NewRecordIsAllZeroAndCellIndexIsColumnMajor) {
  // The junk fill proves that WriteTo writes all the bytes, zeros included.
  std::array<std::uint8_t, kRecordSize> bytes;
  bytes.fill(0xAA);
  FingerprintRecord{}.WriteTo(bytes);
  for (std::uint8_t b : bytes) ASSERT_EQ(b, 0);
  EXPECT_FALSE(FingerprintRecord{}.HasCropValues());

  // The first index steps by 30, the second by 3, the channel by 1: 9 * 30 + 9 * 3 + 2 = 299.
  EXPECT_EQ(FingerprintRecord::CellIndex(0, 0, 0), 0);
  EXPECT_EQ(FingerprintRecord::CellIndex(0, 1, 0), 3);
  EXPECT_EQ(FingerprintRecord::CellIndex(1, 0, 2), 32);
  EXPECT_EQ(FingerprintRecord::CellIndex(9, 9, 2), 299);
}

}  // namespace
}  // namespace duovex
