/*
 * Checks that records survive the trip between their stored bytes and the compact form without
 * losing a bit, whether the cells are packed narrow or held at full width. Two tests build random
 * stored bytes with chosen cell values, read them in and compare what is written back with the
 * start. The last one edits a compact and a full record in step, so the full record serves as the
 * expected value after every change of storage.
 */
#include "core/compact_record.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>

namespace duovex {
namespace {

using Bytes = std::array<std::uint8_t, kRecordSize>;

// Cell k takes the four bytes from 8 + 4 * k on, so cell 10 starts at byte 48.
constexpr std::size_t kCellsOffset = 8;

// Every byte random (float fields may hold any bit pattern, NaNs included), then the cells set
// to what `cell` gives for each index.
template <typename CellValue>
Bytes RandomStored(std::mt19937& random, CellValue cell) {
  Bytes bytes{};
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  for (std::size_t k = 0; k < kCellCount; ++k) {
    const auto bits = static_cast<std::uint32_t>(cell(k));
    for (std::size_t i = 0; i < 4; ++i) {
      // Lowest byte first: 300 (0x12C) is stored as 2C 01 00 00. The cast to unsigned above makes
      // -1 four FF bytes.
      bytes[kCellsOffset + 4 * k + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }
  return bytes;
}

Bytes StoredBytesOf(const CompactRecord& record) {
  Bytes bytes{};
  record.WriteTo(bytes);
  return bytes;
}

TEST(CompactRecord, RecordsWithByteCellsPackNarrowAndExpandToTheSameBytes) {
  const unsigned seed = 20270101;
  std::mt19937 random(seed);
  for (int round = 0; round < 2000; ++round) {
    const Bytes stored = RandomStored(
        random, [&](std::size_t) { return static_cast<std::int32_t>(random() % 256); });
    const FingerprintRecord full = FingerprintRecord::ReadFrom(stored);
    const CompactRecord packed(full);
    ASSERT_TRUE(packed.Cells.Narrow()) << "seed " << seed << " round " << round;
    ASSERT_EQ(StoredBytesOf(packed), stored) << "seed " << seed << " round " << round;
    // The second way in: straight from the bytes, without a full record between.
    ASSERT_EQ(StoredBytesOf(CompactRecord::ReadFrom(stored)), stored) << "seed " << seed;
    Bytes expanded{};
    packed.Expand().WriteTo(expanded);
    ASSERT_EQ(expanded, stored) << "seed " << seed << " round " << round;
  }
}

TEST(CompactRecord, RecordsWithAnyCellOutsideAByteKeepEveryCellAtFullWidth) {
  struct Case {
    const char* name;
    std::size_t cell;  // the one cell that does not fit
    std::int32_t value;
  };
  const Case cases[] = {
      {.name = "minus one first", .cell = 0, .value = -1},
      {.name = "256 last", .cell = kCellCount - 1, .value = 256},
      {.name = "lowest in the middle", .cell = 150, .value = INT32_MIN},
      {.name = "highest", .cell = 7, .value = INT32_MAX},
  };
  const unsigned seed = 33;
  std::mt19937 random(seed);
  for (const Case& c : cases) {
    // Every other cell fits a byte, so this one value alone has to force the full width.
    const Bytes stored = RandomStored(random, [&](std::size_t k) {
      return k == c.cell ? c.value : static_cast<std::int32_t>(random() % 256);
    });
    const CompactRecord packed = CompactRecord::ReadFrom(stored);
    EXPECT_FALSE(packed.Cells.Narrow()) << c.name;
    EXPECT_EQ(packed.Cells[c.cell], c.value) << c.name;
    EXPECT_EQ(StoredBytesOf(packed), stored) << c.name;
  }
  // Wholly random records: every cell any 32-bit value.
  for (int round = 0; round < 200; ++round) {
    const Bytes stored =
        RandomStored(random, [&](std::size_t) { return static_cast<std::int32_t>(random()); });
    ASSERT_EQ(StoredBytesOf(CompactRecord::ReadFrom(stored)), stored)
        << "seed " << seed << " round " << round;
  }
}

TEST(CompactRecord, ACellSetOutsideAByteWidensAndKeepsTheOthers) {
  FingerprintRecord full;
  // Cell 10 gets 10 * 7 = 70, the value it is set back to further down and the one the earlier
  // copy must still hold.
  for (int k = 0; k < kCellCount; ++k) full.Cells[k] = (k * 7) % 256;
  CompactRecord record(full);
  const CompactRecord before = record;

  record.Cells[10] = 300;
  full.Cells[10] = 300;
  EXPECT_FALSE(record.Cells.Narrow());
  EXPECT_EQ(record.Cells, full.Cells);
  record.Cells[10] = 70;  // back in range: still exact, whatever the storage
  full.Cells[10] = 70;
  EXPECT_EQ(record.Cells, full.Cells);
  // From here the cells change by increment and compound assignment, which read the old value as
  // well as write the new one.
  ++record.Cell(1, 2, 0);
  ++full.Cell(1, 2, 0);
  record.Cells[0] += 255;
  full.Cells[0] += 255;
  EXPECT_EQ(record.Expand().Cells, full.Cells);

  // A copy has cells of its own.
  EXPECT_TRUE(before.Cells.Narrow());
  EXPECT_EQ(before.Cells[10], 70);
  CompactRecord copy = record;
  copy.Cells[5] = -9;
  EXPECT_EQ(record.Cells[5], full.Cells[5]);
  EXPECT_EQ(copy.Cells[5], -9);

  // Filling replaces every cell, so no old wide value remains and the narrow form is possible
  // again; the next fill does not fit a byte and must widen once more.
  record.Cells.fill(12);
  EXPECT_TRUE(record.Cells.Narrow());
  record.Cells.fill(INT32_MIN);
  EXPECT_EQ(record.Cells[kCellCount - 1], INT32_MIN);
}

}  // namespace
}  // namespace duovex
