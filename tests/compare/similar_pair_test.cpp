/*
 * Checks the similar-pair decision at the edges of its limits, where one unit more turns the
 * answer. The rows of kPairCases each describe two records and the expected answer; PairTest
 * builds a run from a row, gives the two files equal or different bytes and asks IsSimilarPair
 * about files 0 and 1. The separate tests cover the rounding of the aspect deviation, sizes that
 * must throw, and values that would overflow 32 bits.
 */
#include "compare/similar_pair.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "tests/compare/compare_fixtures.h"

namespace duovex {
namespace {

using test::CompareRun;
using test::RecordSpec;

// A row names only the fields that matter to it and leaves the others at the defaults of
// RecordSpec, so a change of those defaults can shift what the rows near a limit test.
struct PairCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  RecordSpec a;
  RecordSpec b;
  // Limits the mean distance directly and the grid distance at 100 times its value: with 13, a
  // grid_offset of 1300 passes and 1301 fails.
  std::int32_t difference = 13;
  bool same_bytes = false;  // whether the two files hold the same bytes
  bool similar = false;
};

// Different file sizes keep the exact-duplicate shortcut out of the way unless a row wants it.
const std::vector<PairCase> kPairCases = {
    {.name = "BothScannedNeverSimilarEvenIdentical",
     .a = {.tag = kTagScanned},
     .b = {.tag = kTagScanned},
     .similar = false},
    {.name = "ScannedAndNewAreTested",
     .a = {.tag = kTagScanned},
     .b = {.tag = kTagNew},
     .similar = true},
    {.name = "NewAndScannedAreTested",
     .a = {.tag = kTagNew},
     .b = {.tag = kTagScanned},
     .similar = true},
    {.name = "TwoNewAreTested", .a = {}, .b = {}, .similar = true},
    {.name = "ShortcutIgnoresCellsOfCopies",
     .a = {},
     .b = {.blue = 113, .grid_offset = 20000},
     .same_bytes = true,
     .similar = true},
    // Every uncompressed bitmap of one size has the same file size: equal sizes are no reason
    // to call two different pictures similar.
    {.name = "EqualSizesButOtherBytesGoOnToTheGrid",
     .a = {},
     .b = {.blue = 113, .grid_offset = 20000},
     .similar = false},
    {.name = "EqualSizesButOtherBytesWithinTheGrid",
     .a = {},
     .b = {.grid_offset = 1300},
     .similar = true},
    {.name = "ShortcutNeedsEqualFileSize",
     .a = {},
     .b = {.file_size = 5001, .grid_offset = 20000},
     .same_bytes = true,
     .similar = false},
    {.name = "ShortcutNeedsEqualWidth",
     .a = {},
     .b = {.width = 101, .grid_offset = 20000},
     .same_bytes = true,
     .similar = false},
    {.name = "ShortcutNeedsMeansWithinDifference",
     .a = {},
     .b = {.blue = 114},
     .same_bytes = true,
     .similar = false},
    {.name = "AspectAtTheLimitPasses",
     .a = {.width = 100, .height = 100},
     .b = {.width = 110, .height = 100, .file_size = 7000},
     .similar = true},
    {.name = "AspectScalesAToBsHeightFails",
     .a = {.width = 100, .height = 100},
     .b = {.width = 220, .height = 200, .file_size = 7000},
     .similar = false},
    {.name = "AspectScalesAToBsHeightPassesReversed",
     .a = {.width = 220, .height = 200},
     .b = {.width = 100, .height = 100, .file_size = 7000},
     .similar = true},
    // Exactly 0.1 in real numbers, just above 0.1L once 209 / 10 has been rounded.
    {.name = "AspectRoundedJustAboveTheLimitFails",
     .a = {.width = 11, .height = 10},
     .b = {.width = 22, .height = 19, .file_size = 7000},
     .similar = false},
    {.name = "MeanDistanceAtDifference",
     .a = {},
     .b = {.file_size = 7000, .blue = 105, .green = 96, .red = 104},
     .similar = true},
    {.name = "MeanDistanceOneAboveDifference",
     .a = {},
     .b = {.file_size = 7000, .blue = 105, .green = 96, .red = 105},
     .similar = false},
    {.name = "GridDistanceAtDifferenceTimes100",
     .a = {},
     .b = {.file_size = 7000, .grid_offset = 1300},
     .similar = true},
    {.name = "GridDistanceOneAbove",
     .a = {},
     .b = {.file_size = 7000, .grid_offset = 1301},
     .similar = false},
    {.name = "DifferenceZeroIdenticalCells",
     .a = {},
     .b = {.file_size = 7000},
     .difference = 0,
     .similar = true},
    {.name = "DifferenceZeroOneCellOff",
     .a = {},
     .b = {.file_size = 7000, .grid_offset = 1},
     .difference = 0,
     .similar = false},
    {.name = "DifferenceZeroShortcutWithEqualMeans",
     .a = {},
     .b = {.grid_offset = 900},
     .difference = 0,
     .same_bytes = true,
     .similar = true},
    {.name = "DifferenceZeroEqualSizesOtherBytes",
     .a = {},
     .b = {.grid_offset = 900},
     .difference = 0,
     .similar = false},
    {.name = "DifferenceZeroShortcutNeedsEqualMeans",
     .a = {},
     .b = {.red = 101},
     .difference = 0,
     .same_bytes = true,
     .similar = false},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PairCase; without
// it a failing row would be shown as raw bytes.
void PrintTo(const PairCase& row, std::ostream* out) { *out << row.name; }

class PairTest : public ::testing::TestWithParam<PairCase> {};

// The file sizes in the records and the bytes given here are independent, which lets a row pair
// equal bytes with unequal sizes, or the reverse, and so test the conditions of the shortcut one
// by one.
TEST_P(PairTest, DecidesAsExpected) {
  const PairCase& row = GetParam();
  CompareRun run({row.a, row.b});
  run.settings.Difference = row.difference;
  // Without same_bytes the contents are "file 0" and "file 1": equally long, but different.
  FileContents contents(2, [&row](std::int32_t file) -> std::optional<std::string> {
    return row.same_bytes ? "copy" : "file " + std::to_string(file);
  });
  // The order of the indices matters, as the aspect test is not symmetric: 100 x 100 against 220 x
  // 200 fails, while the reverse passes.
  EXPECT_EQ(IsSimilarPair(run.observer, run.sets, run.settings, contents, 0, 1), row.similar);
  // Messages are processed once per call, before any step can decide.
  EXPECT_EQ(run.observer.process_messages_calls, 1);
}

// Names the tests after their rows; the default would be bare numbers that shift when a row is
// inserted.
INSTANTIATE_TEST_SUITE_P(Cases, PairTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return info.param.name; });

// Compares with exact equality on purpose, since the last bit decides whether a pair at the limit
// passes. It needs a long double with more precision than a double: the gap checked below is under
// 1e-19, finer than a double can show near 0.1.
TEST(AspectDeviation, RoundsEveryStepInExtendedPrecision) {
  const auto deviation = [](RecordSpec a, RecordSpec b) {
    return AspectDeviation(*test::MakeRecord(a), *test::MakeRecord(b));
  };
  EXPECT_EQ(deviation({.width = 100, .height = 100}, {.width = 110, .height = 100}), 0.1L);
  EXPECT_EQ(deviation({.width = 220, .height = 200}, {.width = 100, .height = 100}), 0.1L);
  EXPECT_EQ(deviation({.width = 100, .height = 100}, {.width = 220, .height = 200}), 0.2L);
  // 11 x 19 / 10 = 20.9 is 1.1 short of 22, and 1.1 / 11 is 0.1 in real numbers. The two checks
  // below pin the rounded result to just above 0.1L.
  const long double rounded_up =
      deviation({.width = 11, .height = 10}, {.width = 22, .height = 19});
  EXPECT_GT(rounded_up, 0.1L);
  EXPECT_LT(rounded_up - 0.1L, 1e-19L);
  // The product Wa x Hb is formed in 64 bits: here it would overflow 32.
  EXPECT_EQ(deviation({.width = 100000, .height = 100000}, {.width = 100000, .height = 100000}),
            0.0L);
}

// Covers zero and negative values for both width and height. The bad record is file 1 and is
// passed as the first of the pair, so the message must hold that file's path.
TEST(IsSimilarPair, SizeOfZeroOrLessThrowsNamingTheFile) {
  for (const RecordSpec& bad : {RecordSpec{.height = 0}, RecordSpec{.width = 0},
                                RecordSpec{.width = -100}, RecordSpec{.height = -5}}) {
    CompareRun run({RecordSpec{.file_size = 1}, bad});
    FileContents contents(run.sets);
    try {
      IsSimilarPair(run.observer, run.sets, run.settings, contents, 1, 0);
      // Reached only when nothing was thrown; without it a missing error would let the test pass.
      ADD_FAILURE() << "no error for " << bad.width << " x " << bad.height;
    } catch (const FormatError& error) {
      EXPECT_NE(std::string(error.what()).find("/photos/1.jpg"), std::string::npos) << error.what();
    }
  }
}

// Uses the widest gaps that 32-bit fields allow, so a sum or product formed in 32 bits would wrap
// and could make the pair look similar.
TEST(IsSimilarPair, ExtremeValuesFromAResultsFileDoNotOverflow) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The unequal file sizes keep the shortcut for copies out, so the distances have to decide.
  CompareRun run({RecordSpec{.file_size = 1}, RecordSpec{.file_size = 2}});
  FileContents contents(run.sets);
  run.settings.Difference = kMax;  // not corrected, so Difference x 100 needs 64 bits
  // The gap is 4294967295 per value, or 1288490188500 over 300 values, against a limit of
  // 2147483647 x 100 = 214748364700.
  run.sets.fingerprints[0]->Cells.fill(kMin);
  run.sets.fingerprints[1]->Cells.fill(kMax);
  EXPECT_FALSE(IsSimilarPair(run.observer, run.sets, run.settings, contents, 0, 1));

  run.settings.Difference = 13;
  run.sets.fingerprints[0]->MeanBlue = kMin;
  run.sets.fingerprints[1]->MeanBlue = kMax;
  // Checks the distance itself, because the cells are still at their extremes and would make the
  // pair fail even if the mean distance had wrapped.
  EXPECT_EQ(MeanDistance(*run.sets.fingerprints[0], *run.sets.fingerprints[1]), 4294967295LL);
  EXPECT_FALSE(IsSimilarPair(run.observer, run.sets, run.settings, contents, 0, 1));
}

}  // namespace
}  // namespace duovex
