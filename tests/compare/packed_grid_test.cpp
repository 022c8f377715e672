/*
 * Holds the packed form of a 300-cell grid to the answers of the unpacked one. Grids are packed
 * first, and the yes or no that the packed comparison gives for a limit must equal distance <=
 * limit, with GridDistance or a distance known by construction as the yardstick. Packing itself
 * must refuse a grid with a cell outside 0..255.
 */
#include "compare/packed_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compare/similarity_test.h"

namespace duovex {
namespace {

FingerprintRecord RandomGrid(std::mt19937& random, int low, int high) {
  FingerprintRecord record;
  std::uniform_int_distribution<int> cell(low, high);
  for (std::int32_t& value : record.Cells) value = cell(random);
  return record;
}

// The packed test decides exactly as the full grid distance does, right at the limit and
// around it, for grids that differ a little (the sum runs to the end) and a lot (it stops early).
TEST(PackedGrid, DecidesAsTheFullDistance) {
  constexpr std::uint32_t kSeed = 77;
  std::mt19937 random(kSeed);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("seed " + std::to_string(kSeed) + " trial " + std::to_string(trial));
    const FingerprintRecord a = RandomGrid(random, 0, 255);
    FingerprintRecord b = a;
    // Even trials move each cell by at most 3, so the distance is at most 300 * 3 = 900 and the
    // limit 1300 must accept them.
    const int spread = trial % 2 == 0 ? 3 : 255;
    std::uniform_int_distribution<int> noise(-spread, spread);
    // Without the clamp a cell could leave 0..255, and PackGrid would refuse the grid.
    for (std::int32_t& value : b.Cells) value = std::clamp(value + noise(random), 0, 255);
    PackedGrid pa{};
    PackedGrid pb{};
    ASSERT_TRUE(PackGrid(a, pa));
    ASSERT_TRUE(PackGrid(b, pb));
    const std::int64_t distance = GridDistance(a, b);
    for (const std::int64_t limit : {distance - 1, distance, distance + 1, std::int64_t{0},
                                     std::int64_t{1300}, std::int64_t{20000}}) {
      EXPECT_EQ(PackedGridWithin(pa.data(), pb.data(), limit), distance <= limit) << "limit " << limit;
    }
  }
}

TEST(PackedGrid, TheLargestDistanceFitsAndEveryCellCounts) {
  FingerprintRecord zeros;
  FingerprintRecord full;
  full.Cells.fill(255);
  PackedGrid pz{};
  PackedGrid pf{};
  ASSERT_TRUE(PackGrid(zeros, pz));
  ASSERT_TRUE(PackGrid(full, pf));
  // 300 * 255 is 76500, more than 16 bits hold, so a total kept that narrow would wrap and fail
  // here.
  EXPECT_TRUE(PackedGridWithin(pz.data(), pf.data(), 300 * 255));
  EXPECT_FALSE(PackedGridWithin(pz.data(), pf.data(), 300 * 255 - 1));
  for (const int k : {0, 63, 64, 255, 256, 299}) {  // first, block edges, the last block
    FingerprintRecord one;
    // The grids now differ by 1 in cell k alone; a comparison that skipped that cell would see
    // distance 0 and accept limit 0.
    one.Cells[k] = 1;
    PackedGrid po{};
    ASSERT_TRUE(PackGrid(one, po));
    EXPECT_FALSE(PackedGridWithin(pz.data(), po.data(), 0)) << "cell " << k;
    EXPECT_TRUE(PackedGridWithin(pz.data(), po.data(), 1)) << "cell " << k;
  }
}

TEST(PackedGrid, CellsOutsideAByteAreRefused) {
  for (const int value : {-1, 256, 100000}) {
    FingerprintRecord record;
    record.Cells[150] = value;
    PackedGrid grid{};
    EXPECT_FALSE(PackGrid(record, grid)) << value;
  }
}

}  // namespace
}  // namespace duovex
