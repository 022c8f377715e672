#include "compare/candidate_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compare/similar_pair.h"
#include "core/error.h"
#include "tests/compare/compare_fixtures.h"
#include "tests/compare/reference_search.h"

namespace duovex {
namespace {

using test::CompareRun;
using test::RecordSpec;

struct SearchCase {
  std::string name;
  std::vector<RecordSpec> files;
  double hwmlp = 1.1;
  std::int32_t difference = 13;
  std::vector<PairEntry> pairs;
};

const double kJustAbove1_1 = std::nextafter(1.1, 2.0);

// Two files of equal ratio are placed in reverse by the partition sort, so file 1 is the
// current file of their pair.
const std::vector<SearchCase> kSearchCases = {
    {.name = "HWMlpOneFindsNothing", .files = {{}, {}}, .hwmlp = 1.0, .pairs = {}},
    {.name = "EqualRatiosPairFromTheSortsFirst", .files = {{}, {}}, .pairs = {{1, 0}}},
    {.name = "RatioAtTheBoundIsOutside",
     .files = {{.width = 100}, {.width = 110, .file_size = 1}},
     .pairs = {}},
    {.name = "RatioJustBelowTheBoundIsInside",
     .files = {{.width = 100}, {.width = 110, .file_size = 1}},
     .hwmlp = kJustAbove1_1,
     .pairs = {{0, 1}}},
    {.name = "RatioTwoAtTheBoundIsOutside",
     .files = {{.width = 200}, {.width = 220, .file_size = 1}},
     .pairs = {}},
    {.name = "RatioTwoJustBelowTheBoundIsInside",
     .files = {{.width = 200}, {.width = 220, .file_size = 1}},
     .hwmlp = kJustAbove1_1,
     .pairs = {{0, 1}}},
    {.name = "MeanDistanceAtDifferenceIsTested",
     .files = {{}, {.file_size = 1, .blue = 105, .green = 96, .red = 104}},
     .pairs = {{1, 0}}},
    {.name = "MeanDistanceOneAboveIsNot",
     .files = {{}, {.file_size = 1, .blue = 105, .green = 96, .red = 105}},
     .pairs = {}},
    {.name = "DifferenceZeroEqualMeans",
     .files = {{}, {.file_size = 1}},
     .difference = 0,
     .pairs = {{1, 0}}},
    {.name = "DifferenceZeroOneMeanApart",
     .files = {{}, {.file_size = 1, .red = 101}},
     .difference = 0,
     .pairs = {}},
    {.name = "MeansNearZero",
     .files = {{.blue = 0, .green = 0, .red = 0},
               {.file_size = 1, .blue = 13, .green = 0, .red = 0}},
     .pairs = {{1, 0}}},
    {.name = "MeansNearZeroOneTooFar",
     .files = {{.blue = 0, .green = 0, .red = 0},
               {.file_size = 1, .blue = 0, .green = 0, .red = 14}},
     .pairs = {}},
    {.name = "MeansNear255",
     .files = {{.blue = 255, .green = 255, .red = 255},
               {.file_size = 1, .blue = 255, .green = 250, .red = 247}},
     .pairs = {{1, 0}}},
    {.name = "BothScannedNeverPair",
     .files = {{.tag = kTagScanned}, {.tag = kTagScanned}},
     .pairs = {}},
    {.name = "ScannedWithNewPairs",
     .files = {{.tag = kTagScanned}, {.tag = kTagNew}},
     .pairs = {{1, 0}}},
    // File 3 comes first in the aspect order; its candidates sit at positions 2, 0, 1 but are
    // appended by red mean (100, 100, 105), then by file index. Each candidate is 10 away from
    // the others, so they pair only with file 3.
    {.name = "PairsByRedSlotThenFileIndex",
     .files = {{.width = 102, .file_size = 1, .red = 105},
               {.width = 103, .file_size = 2, .green = 105},
               {.width = 101, .file_size = 3, .blue = 105},
               {.width = 100, .file_size = 4}},
     .difference = 5,
     .pairs = {{3, 1}, {3, 2}, {3, 0}}},
    // Difference is corrected to 0..200 when the settings are read; the search must still keep
    // to its tables when handed anything else.
    {.name = "NegativeDifferenceFindsNothing",
     .files = {{}, {}},
     .difference = std::numeric_limits<std::int32_t>::min() + 9,
     .pairs = {}},
    {.name = "HugeDifferenceTakesEveryMean",
     .files = {{.blue = 0, .green = 0, .red = 0}, {.blue = 255, .green = 255, .red = 255}},
     .difference = std::numeric_limits<std::int32_t>::max(),
     .pairs = {{1, 0}}},
    // Records no fingerprint computation makes (they can come from a results file) take part in
    // no pair and leave the others alone.
    {.name = "UncomparableRecordsAreLeftOut",
     .files = {{.file_size = 1},
               {.height = 0},
               {.width = 0},
               {.height = -100},
               {.width = -100},
               {.blue = -1},
               {.green = 256},
               {.red = 1000},
               {.file_size = 2}},
     .pairs = {{8, 0}}},
};

void PrintTo(const SearchCase& row, std::ostream* out) { *out << row.name; }

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsExactlyThesePairs) {
  const SearchCase& row = GetParam();
  for (const int threads : {0, 1, 2, 4}) {  // 0: the literal search
    SCOPED_TRACE("threads " + std::to_string(threads));
    CompareRun run(row.files);
    run.settings.HWMlp = row.hwmlp;
    run.settings.Difference = row.difference;
    if (threads == 0) {
      FindSimilarPairsReference(run.status, run.sets, run.settings);
    } else {
      FindSimilarPairs(run.status, run.sets, run.settings, threads);
    }
    EXPECT_EQ(run.sets.pairs, row.pairs);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return info.param.name; });

TEST(FindSimilarPairs, IdenticalFilesGiveEveryUnorderedPairOnce) {
  constexpr int kFiles = 12;
  for (const int threads : {1, 3}) {
    CompareRun run(std::vector<RecordSpec>(kFiles, RecordSpec{}));
    FindSimilarPairs(run.status, run.sets, run.settings, threads);
    ASSERT_EQ(run.sets.pairs.size(), static_cast<std::size_t>(kFiles * (kFiles - 1) / 2));
    std::set<std::pair<int, int>> seen;
    for (const PairEntry& pair : run.sets.pairs) {
      EXPECT_NE(pair.first, pair.second);
      EXPECT_TRUE(
          seen.insert({std::min(pair.first, pair.second), std::max(pair.first, pair.second)})
              .second);
    }
  }
}

// Two grids exactly Difference x 100 apart, all of it on the left half: their left-right
// balances lie exactly that far apart too, the most the search may treat as near. Whatever the
// grids' own tilt (the search may count balances in coarse units, and where the two fall in
// their units must not matter), they pair.
TEST(FindSimilarPairs, GridsTheLimitApartOnOneSidePairWhateverTheirTilt) {
  for (int tilt = 0; tilt < 64; ++tilt) {
    SCOPED_TRACE("tilt " + std::to_string(tilt));
    CompareRun run;
    const RecordPtr a = test::MakeRecord({.file_size = 1});
    for (int k = 0; k < tilt; ++k) ++a->Cell(k % 5, k / 5 % 5, k / 25 % 3);  // top left quadrant
    auto b = std::make_shared<CompactRecord>(*a);
    b->FileSize = 2;
    int raised = 0;
    for (int column = 0; column < kGridBands / 2; ++column) {
      for (int row = 0; row < kGridBands; ++row) {
        for (int channel = 0; channel < 3; ++channel) {
          // 65 cells in the top half and 65 in the bottom, 10 each: 1300 apart, no top-bottom tilt.
          if ((row < kGridBands / 2 ? column * 15 + row * 3 + channel
                                    : column * 15 + (row - 5) * 3 + channel) < 65) {
            b->Cell(column, row, channel) += 10;
            ++raised;
          }
        }
      }
    }
    ASSERT_EQ(raised, 130);
    ASSERT_EQ(GridDistance(*a, *b), 1300);
    run.Add(a, kTagNew);
    run.Add(b, kTagNew);
    FindSimilarPairs(run.status, run.sets, run.settings, 1);
    EXPECT_EQ(run.sets.pairs.size(), 1u);
  }
}

TEST(FindSimilarPairs, AppendsToTheExistingPairList) {
  CompareRun run({{}, {}});
  run.sets.pairs.push_back({.first = 7, .second = 8});
  FindSimilarPairs(run.status, run.sets, run.settings);
  EXPECT_EQ(run.sets.pairs, (std::vector<PairEntry>{{7, 8}, {1, 0}}));
}

TEST(FindSimilarPairs, MissingRecordsAreLeftOut) {
  CompareRun run;
  run.Add({});
  run.Add(nullptr, kTagNew);
  run.Add({});
  FindSimilarPairs(run.status, run.sets, run.settings);
  EXPECT_EQ(run.sets.pairs, (std::vector<PairEntry>{{2, 0}}));
}

TEST(FindSimilarPairs, ListsOfDifferentLengthsAreRefused) {
  CompareRun run({{}, {}});
  run.sets.fingerprints.pop_back();
  EXPECT_THROW(FindSimilarPairs(run.status, run.sets, run.settings), Error);
}

// A grid the fingerprint computation cannot make (a cell outside 0..255, from a results file)
// is judged on the full record: 300 units of difference in one cell pass at Difference 3 and
// 301 do not, whatever a byte copy of the cell would say.
TEST(FindSimilarPairs, CellsOutsideAByteAreComparedInFull) {
  for (const auto& [cell, similar] :
       {std::pair{300, true}, std::pair{301, false}, std::pair{-1, true}}) {
    CompareRun run({{.file_size = 1, .blue = 0, .green = 0, .red = 0},
                    {.file_size = 2, .blue = 0, .green = 0, .red = 0}});
    auto broken = std::make_shared<CompactRecord>(*run.sets.fingerprints[1]);
    broken->Cells[4] = cell;
    run.sets.fingerprints[1] = broken;
    run.settings.Difference = 3;
    FindSimilarPairs(run.status, run.sets, run.settings, 1);
    EXPECT_EQ(run.sets.pairs.size(), similar ? 1u : 0u) << "cell " << cell;
  }
}

// Grids lit on opposite halves lie far apart in every bound the search uses to rule pairs out
// early, yet two copies (same bytes, so the same size on disk and the same dimensions) pair
// whatever their records hold, as when one was fingerprinted with other options; two files of
// equal sizes but other bytes do not, nor do files with any of the three facts different.
TEST(FindSimilarPairs, EqualSizeFactsPairOnlyCopiesWhateverTheirGrids) {
  struct Row {
    RecordSpec other;
    bool copies;
    bool pairs;
  };
  const Row rows[] = {{.other = {}, .copies = true, .pairs = true},
                      {.other = {}, .copies = false, .pairs = false},
                      {.other = {.file_size = 5001}, .copies = true, .pairs = false},
                      {.other = {.width = 101}, .copies = true, .pairs = false},
                      {.other = {.height = 101}, .copies = true, .pairs = false}};
  for (const Row& row : rows) {
    for (const int threads : {0, 1, 2}) {  // 0: the literal search
      CompareRun run({{}, row.other});
      FileContents contents(2, [&row](std::int32_t file) -> std::optional<std::string> {
        return row.copies ? "copy" : "file " + std::to_string(file);
      });
      for (int file = 0; file < 2; ++file) {
        auto lit = std::make_shared<CompactRecord>(*run.sets.fingerprints[file]);
        for (int column = 0; column < 10; ++column) {
          for (int r = 0; r < 10; ++r) {
            const bool bright = (column < 5) == (file == 0) && (r < 5) == (file == 0);
            for (int channel = 0; channel < 3; ++channel)
              lit->Cell(column, r, channel) = bright ? 250 : 50;
          }
        }
        run.sets.fingerprints[file] = lit;
      }
      if (threads == 0) {
        FindSimilarPairsReference(run.status, run.sets, run.settings, contents);
      } else {
        FindSimilarPairs(run.status, run.sets, run.settings, threads, contents);
      }
      EXPECT_EQ(run.sets.pairs.size(), row.pairs ? 1u : 0u)
          << (row.copies ? "copies, " : "") << "size " << row.other.file_size << " "
          << row.other.width << " x " << row.other.height << ", threads " << threads;
    }
  }
}

TEST(FindSimilarPairs, ReportsOneStepPerChunkAndEndsFull) {
  for (const int threads : {1, 2}) {
    CompareRun run({{}, {}, {}});
    std::vector<std::pair<std::string, std::string>> texts;
    run.observer.on_progress = [&](const ProgressEvent& event) {
      if (const std::optional<CaptionText> caption = CaptionOf(event)) {
        texts.emplace_back(caption->text, caption->tray_text);
      }
    };
    FindSimilarPairs(run.status, run.sets, run.settings, threads);
    EXPECT_EQ(run.observer.operation, "Comparing...");
    ASSERT_EQ(texts.size(), 101u);
    EXPECT_EQ(texts[0], std::make_pair(std::string("1% Comparing"), std::string("1%")));
    EXPECT_EQ(texts[49], std::make_pair(std::string("50% Comparing"), std::string("50%")));
    EXPECT_EQ(texts[100], std::make_pair(std::string("100% Comparing"), std::string("100%")));
    EXPECT_EQ(run.observer.gauges[Phase::kComparing].progress, 100);
    // The window gets a chance at every step, not only when a pair is tested.
    EXPECT_GE(run.observer.process_messages_calls, 101);
  }
}

// The threads of this process right now.
int ThreadsOfProcess() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

// The Threads setting governs the comparison as it does the loading phase: with 1 the search
// stays on the calling thread, with more it starts workers; the pairs are the same.
TEST(FindSimilarPairs, TheThreadsSettingGovernsTheComparison) {
  std::vector<PairEntry> pairs_of[2];
  for (const int setting : {1, 4}) {
    CompareRun run(std::vector<RecordSpec>(300, RecordSpec{}));
    run.settings.Threads = setting;
    const int before = ThreadsOfProcess();
    int most = before;
    run.observer.on_process_messages = [&] { most = std::max(most, ThreadsOfProcess()); };
    FindSimilarPairs(run.status, run.sets, run.settings);
    // A short search may end before the window thread ever waits for it; the pool's threads
    // are still there when it returns.
    most = std::max(most, ThreadsOfProcess());
    if (setting == 1) {
      EXPECT_EQ(most, before);
    } else {
      EXPECT_GT(most, before);
    }
    pairs_of[setting == 1 ? 0 : 1] = run.sets.pairs;
  }
  EXPECT_EQ(pairs_of[0], pairs_of[1]);
  EXPECT_EQ(pairs_of[0].size(), 300u * 299u / 2);
}

TEST(FindSimilarPairs, StopRequestEndsTheSearchAtTheNextChunk) {
  // 300 identical files: chunk 0 holds positions 0 and 1, which pair with the 299 and 298
  // files after them; a stop requested while chunk 0 is reported ends the search before chunk
  // 1, with chunk 0's pairs complete, however many threads ran ahead.
  for (const int threads : {1, 2, 4}) {
    CompareRun run(std::vector<RecordSpec>(300, RecordSpec{}));
    run.observer.on_progress = [&](const ProgressEvent& event) {
      if (event.advanced) run.status.RequestCancel();
    };
    EXPECT_THROW(FindSimilarPairs(run.status, run.sets, run.settings, threads), Cancelled);
    EXPECT_EQ(run.sets.pairs.size(), 299u + 298u) << "threads " << threads;
  }
}

TEST(FindSimilarPairs, AStopDuringTheWaitIsHonouredAtTheNextChunk) {
  CompareRun run(std::vector<RecordSpec>(300, RecordSpec{}));
  run.observer.on_process_messages = [&] { run.status.RequestCancel(); };
  EXPECT_THROW(FindSimilarPairs(run.status, run.sets, run.settings, 2), Cancelled);
  EXPECT_EQ(run.sets.pairs.size(), 299u + 298u);
}

// The literal search pumps messages inside every pair test and survives an error raised there.
TEST(ReferenceSearch, PumpsOncePerTestedCandidate) {
  CompareRun run({{}, {}, {}});
  FindSimilarPairsReference(run.status, run.sets, run.settings);
  EXPECT_EQ(run.observer.process_messages_calls, 3);
}

TEST(ReferenceSearch, StopRequestEndsTheSearchAtTheNextChunk) {
  CompareRun run(std::vector<RecordSpec>(300, RecordSpec{}));
  run.observer.on_process_messages = [&] { run.status.RequestCancel(); };
  EXPECT_THROW(FindSimilarPairsReference(run.status, run.sets, run.settings), Cancelled);
  EXPECT_EQ(run.sets.pairs.size(), 299u + 298u);
}

TEST(ReferenceSearch, AnErrorInOneTestSkipsOnlyThatCandidate) {
  CompareRun clean({{}, {}, {}});
  FindSimilarPairsReference(clean.status, clean.sets, clean.settings);
  ASSERT_EQ(clean.sets.pairs.size(), 3u);

  CompareRun failing({{}, {}, {}});
  int calls = 0;
  failing.observer.on_process_messages = [&] {
    if (++calls == 1) throw FormatError("broken record");
  };
  FindSimilarPairsReference(failing.status, failing.sets, failing.settings);
  const std::vector<PairEntry> expected(clean.sets.pairs.begin() + 1, clean.sets.pairs.end());
  EXPECT_EQ(failing.sets.pairs, expected);
}

}  // namespace
}  // namespace duovex
