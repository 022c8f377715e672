#include "compare/byte_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "compare/similar_pair.h"

namespace duovex {
namespace {

FingerprintRecord RandomGrid(std::mt19937& random, int low, int high) {
  FingerprintRecord record;
  std::uniform_int_distribution<int> cell(low, high);
  for (std::int32_t& value : record.Cells) value = cell(random);
  return record;
}

// The block-wise tests, on the records and on packed grids, decide exactly as the full grid
// distance does, right at the limit and around it, for grids that differ a little (the sum runs to
// the end) and a lot (it stops early); the summary distance never exceeds the grid distance, so it
// may only rule pairs out.
TEST(GridTest, DecidesAsTheFullDistanceAndTheSummaryIsALowerBound) {
  constexpr std::uint32_t kSeed = 77;
  std::mt19937 random(kSeed);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("seed " + std::to_string(kSeed) + " trial " + std::to_string(trial));
    const FingerprintRecord a = RandomGrid(random, 0, 255);
    FingerprintRecord b = a;
    const int spread = trial % 2 == 0 ? 3 : 255;
    std::uniform_int_distribution<int> noise(-spread, spread);
    for (std::int32_t& value : b.Cells) value = std::clamp(value + noise(random), 0, 255);
    ASSERT_TRUE(CellsFitInByte(a));
    ASSERT_TRUE(CellsFitInByte(b));
    const std::int64_t distance = GridDistance(a, b);
    for (const std::int64_t limit : {distance - 1, distance, distance + 1, std::int64_t{0},
                                     std::int64_t{1300}, std::int64_t{20000}}) {
      EXPECT_EQ(ByteCellsWithin(a, b, limit), distance <= limit) << "limit " << limit;
    }
    const std::int32_t summary_distance = SummaryDistance(SummariseGrid(a), SummariseGrid(b));
    EXPECT_LE(summary_distance, distance);
    // And the balances never differ by more than the summaries.
    const GridBalances balances_a = BalancesOf(SummariseGrid(a));
    const GridBalances balances_b = BalancesOf(SummariseGrid(b));
    EXPECT_LE(std::abs(balances_a.left_right - balances_b.left_right), summary_distance);
    EXPECT_LE(std::abs(balances_a.top_bottom - balances_b.top_bottom), summary_distance);
    std::array<std::uint8_t, kPackedGridBytes> packed_a{};
    std::array<std::uint8_t, kPackedGridBytes> packed_b{};
    PackGrid(a, packed_a.data());
    PackGrid(b, packed_b.data());
    for (const std::int64_t limit : {distance - 1, distance, distance + 1, std::int64_t{1300}}) {
      EXPECT_EQ(PackedCellsWithin(packed_a.data(), packed_b.data(), limit), distance <= limit)
          << "limit " << limit;
    }
  }
}

TEST(GridTest, TheLargestDistanceFitsAndEveryCellCounts) {
  FingerprintRecord zeros;
  FingerprintRecord full;
  full.Cells.fill(255);
  EXPECT_TRUE(ByteCellsWithin(zeros, full, 300 * 255));
  EXPECT_FALSE(ByteCellsWithin(zeros, full, 300 * 255 - 1));
  EXPECT_EQ(SummaryDistance(SummariseGrid(zeros), SummariseGrid(full)), 300 * 255);
  std::array<std::uint8_t, kPackedGridBytes> packed_zeros{};
  std::array<std::uint8_t, kPackedGridBytes> packed_full{};
  PackGrid(zeros, packed_zeros.data());
  PackGrid(full, packed_full.data());
  EXPECT_TRUE(PackedCellsWithin(packed_zeros.data(), packed_full.data(), 300 * 255));
  EXPECT_FALSE(PackedCellsWithin(packed_zeros.data(), packed_full.data(), 300 * 255 - 1));
  // First, the edges of the blocks of both forms, the last cell.
  for (const int k : {0, 59, 60, 63, 64, 239, 240, 255, 256, 299}) {
    FingerprintRecord one;
    one.Cells[k] = 1;
    EXPECT_FALSE(ByteCellsWithin(zeros, one, 0)) << "cell " << k;
    EXPECT_TRUE(ByteCellsWithin(zeros, one, 1)) << "cell " << k;
    std::array<std::uint8_t, kPackedGridBytes> packed_one{};
    packed_one.fill(0xEE);  // the padding must be overwritten
    PackGrid(one, packed_one.data());
    EXPECT_FALSE(PackedCellsWithin(packed_zeros.data(), packed_one.data(), 0)) << "cell " << k;
    EXPECT_TRUE(PackedCellsWithin(packed_zeros.data(), packed_one.data(), 1)) << "cell " << k;
  }
}

// The summary is tight when each quadrant's cells all move the same way.
TEST(GridTest, SummaryOfOneRaisedQuadrant) {
  FingerprintRecord flat;
  flat.Cells.fill(10);
  FingerprintRecord raised = flat;
  for (int column = 5; column < 10; ++column) {
    for (int row = 0; row < 5; ++row) raised.Cell(column, row, 1) = 13;  // one quadrant, green
  }
  EXPECT_EQ(SummaryDistance(SummariseGrid(flat), SummariseGrid(raised)), 25 * 3);
  EXPECT_EQ(GridDistance(flat, raised), 25 * 3);
  // The raised quadrant is the top right one (columns 5..9, rows 0..4).
  const GridBalances balances = BalancesOf(SummariseGrid(raised));
  const GridBalances flat_balances = BalancesOf(SummariseGrid(flat));
  EXPECT_EQ(flat_balances.left_right, 0);
  EXPECT_EQ(balances.left_right, -25 * 3);
  EXPECT_EQ(balances.top_bottom, 25 * 3);
  FingerprintRecord full;
  full.Cells.fill(255);
  for (int column = 0; column < 5; ++column) {
    for (int row = 0; row < 10; ++row) {
      for (int channel = 0; channel < 3; ++channel) full.Cell(column + 5, row, channel) = 0;
    }
  }
  EXPECT_EQ(BalancesOf(SummariseGrid(full)).left_right, kMaxBalance);
}

TEST(GridTest, CellsOutsideAByteAreNoticed) {
  for (const int value : {-1, 256, 100000}) {
    FingerprintRecord record;
    record.Cells[150] = value;
    EXPECT_FALSE(CellsFitInByte(record)) << value;
  }
}

}  // namespace
}  // namespace duovex
