/*
 * Pins down the aspect ratio arithmetic to the last bit and the order in which the sort by ratio
 * leaves its entries, ties included. Ratios and bounds are compared exactly with tabled values.
 * The sort is checked against small hand-worked tables, then against a plain recursive partition
 * sort on random tables, both on one thread and split over several.
 */
#include "compare/ratio_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/compare/compare_fixtures.h"

namespace duovex {
namespace {

struct RatioCase {
  std::string name;
  std::int32_t width;
  std::int32_t height;
  double ratio;
};

const std::vector<RatioCase> kRatioCases = {
    {.name = "Square", .width = 100, .height = 100, .ratio = 1.0},
    {.name = "TenPercentWider", .width = 110, .height = 100, .ratio = 1.1},
    {.name = "FourByThree", .width = 4000, .height = 3000, .ratio = 0x1.5555555555555p+0},
    // Rounding the 80-bit quotient to double lands one unit above the direct double quotient
    // (0x1.cb53c097c7155p-1).
    {.name = "DoubleRoundingMatters", .width = 1840, .height = 2051, .ratio = 0x1.cb53c097c7156p-1},
};

class RatioTest : public ::testing::TestWithParam<RatioCase> {};

// EXPECT_EQ on doubles allows no tolerance, so a result one unit off in the last place fails.
TEST_P(RatioTest, IsTheExtendedQuotientRoundedOnce) {
  const RatioCase& row = GetParam();
  EXPECT_EQ(AspectRatio(*test::MakeRecord({.width = row.width, .height = row.height})), row.ratio);
}

INSTANTIATE_TEST_SUITE_P(Cases, RatioTest, ::testing::ValuesIn(kRatioCases),
                         [](const auto& info) { return info.param.name; });

struct BoundCase {
  std::string name;
  double ratio;
  double hwmlp;
  double bound;
};

// In each row the bound is the larger of ratio * hwmlp and ratio + hwmlp - 1. For 2.0 and 1.1 that
// is 2.2 against 2.1; for 3.0 and 0.5 it is 1.5 against 2.5.
const std::vector<BoundCase> kBoundCases = {
    // Below 1 the additive term wins: 0.5 + 1.1 - 1, exactly 1.1 - 0.5 in binary.
    {.name = "HalfTakesTheSum", .ratio = 0.5, .hwmlp = 1.1, .bound = 0x1.3333333333334p-1},
    {.name = "TwoTakesTheProduct", .ratio = 2.0, .hwmlp = 1.1, .bound = 2.2},
    {.name = "OneTakesEither", .ratio = 1.0, .hwmlp = 1.1, .bound = 1.1},
    {.name = "HWMlpOneIsTheRatioItself", .ratio = 0.75, .hwmlp = 1.0, .bound = 0.75},
    {.name = "HWMlpBelowOneStaysAtOrBelowTheRatio", .ratio = 3.0, .hwmlp = 0.5, .bound = 2.5},
    // In double arithmetic 0.1 + 1.1 - 1 would give 0x1.99999999999ap-3.
    {.name = "ExtendedPrecisionSum", .ratio = 0.1, .hwmlp = 1.1, .bound = 0x1.999999999999dp-3},
};

class BoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(BoundTest, IsExact) {
  const BoundCase& row = GetParam();
  EXPECT_EQ(AspectBound(row.ratio, row.hwmlp), row.bound);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundTest, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return info.param.name; });

// Numbers each entry by its starting position, so the file numbers after a sort show how entries
// of equal ratio were moved.
std::vector<AspectEntry> Entries(const std::vector<double>& ratios) {
  std::vector<AspectEntry> entries;
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    entries.push_back({.file = static_cast<std::int32_t>(i), .ratio = ratios[i]});
  }
  return entries;
}

std::vector<std::int32_t> Files(const std::vector<AspectEntry>& entries) {
  std::vector<std::int32_t> files;
  for (const AspectEntry& entry : entries) files.push_back(entry.file);
  return files;
}

TEST(SortByAspect, TieOrderIsThePartitionSorts) {
  // Worked by hand through the partition steps; a stable sort would keep 0, 1, 2.
  std::vector<AspectEntry> equal = Entries({1.0, 1.0, 1.0});
  // Both bounds are inclusive. The first step swaps entries 0 and 2, then both indices meet on
  // entry 1 and pass it, which leaves 2, 1, 0.
  SortByAspect(equal, 0, 2);
  EXPECT_EQ(Files(equal), (std::vector<std::int32_t>{2, 1, 0}));

  std::vector<AspectEntry> pair = Entries({1.5, 1.5});
  SortByAspect(pair, 0, 1);
  EXPECT_EQ(Files(pair), (std::vector<std::int32_t>{1, 0}));

  std::vector<AspectEntry> mixed = Entries({2.0, 1.0, 2.0, 1.0});
  // The pivot is 1.0, from entry 1. Swapping the ends gives 3, 1, 2, 0; the right part, files 2
  // and 0 with ratio 2.0 each, is then sorted by itself and its tie swaps to 0, 2.
  SortByAspect(mixed, 0, 3);
  EXPECT_EQ(Files(mixed), (std::vector<std::int32_t>{3, 1, 0, 2}));
}

TEST(SortByAspect, SortsOnlyTheGivenRangeAndIgnoresEmptyOnes) {
  std::vector<AspectEntry> entries = Entries({3.0, 2.0, 1.0, 0.5});
  // Only positions 1 and 2 may change: 0.5 stays last although it is the smallest ratio.
  SortByAspect(entries, 1, 2);
  EXPECT_EQ(Files(entries), (std::vector<std::int32_t>{0, 2, 1, 3}));

  std::vector<AspectEntry> empty;
  SortByAspect(empty, 0, -1);
  SortByAspect(entries, 2, 1);
  SortByAspect(entries, 0, 4);  // past the end: refused
  EXPECT_EQ(Files(entries), (std::vector<std::int32_t>{0, 2, 1, 3}));
}

// The procedure as first written: recurse into the left part, then the right part.
void LiteralSort(std::vector<AspectEntry>& entries, std::int32_t left, std::int32_t right) {
  // The range must hold at least one entry, because the pivot is read before any bounds are
  // compared.
  std::int32_t i = left;
  std::int32_t j = right;
  // Copied by value, since the swaps below can move the middle entry while the scans still need
  // its ratio.
  const double pivot = entries[(left + right) / 2].ratio;
  do {
    while (entries[i].ratio < pivot) ++i;
    while (pivot < entries[j].ratio) --j;
    // Equality has to count: when i and j meet on an entry equal to the pivot, both must step past
    // it or the loop would never end.
    if (i <= j) {
      std::swap(entries[i], entries[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  // By now j < i, so the two parts share no entry and neither call can affect the other's result.
  if (left < j) LiteralSort(entries, left, j);
  if (i < right) LiteralSort(entries, i, right);
}

TEST(SortByAspect, MatchesTheLiteralRecursionOnRandomTables) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const int n = 1 + static_cast<int>(random() % 2000);
    const int distinct = 1 + static_cast<int>(random() % 20);  // few values: many ties
    std::vector<double> ratios;
    // Multiples of 0.25 are exact in binary, so equal draws give truly equal ratios.
    for (int i = 0; i < n; ++i)
      ratios.push_back(0.5 + 0.25 * static_cast<double>(random() % distinct));
    std::vector<AspectEntry> expected = Entries(ratios);
    LiteralSort(expected, 0, n - 1);
    std::vector<AspectEntry> actual = Entries(ratios);
    SortByAspect(actual, 0, n - 1);
    ASSERT_EQ(actual, expected) << "seed " << seed << ", n " << n;
    ASSERT_TRUE(std::is_sorted(actual.begin(), actual.end(),
                               [](const auto& x, const auto& y) { return x.ratio < y.ratio; }))
        << "seed " << seed;
    // Split across threads down to parts of 16 entries, the ties still come out as above.
    for (const int threads : {2, 3, 8}) {
      // Starts again from the unsorted ratios, because sorting a sorted table can reorder its
      // ties.
      std::vector<AspectEntry> threaded = Entries(ratios);
      SortByAspectOnThreads(threaded, threads, 16);
      ASSERT_EQ(threaded, expected) << "seed " << seed << ", n " << n << ", threads " << threads;
    }
  }
}

}  // namespace
}  // namespace duovex
