// The literal one-thread search against a plain double loop over the aspect order, and the
// engine's search against the literal one on seeded runs: spread and
// clustered means, crowded runs that defeat the index (one ratio, one small patch of means at
// the edge of its cells), records outside the usual ranges, several sizes and thread counts.
// Same pairs, same order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/position_search.h"
#include "compare/ratio_order.h"
#include "compare/similar_pair.h"
#include "core/error.h"
#include "core/status.h"
#include "tests/compare/reference_search.h"
#include "tests/compare/synthetic_fingerprints.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// The files' bytes as the tests pretend them: the even files of equal sizes are copies of one
// another, every odd file is unlike any other, so that equal sizes lead both ways.
FileContents SomeCopies(const WorkingSets& sets) {
  return FileContents(sets.files.size(), [&sets](std::int32_t file) -> std::optional<std::string> {
    if (file % 2 != 0) return "file " + std::to_string(file);
    const RecordPtr& record = sets.fingerprints[file];
    if (!record) return std::nullopt;
    return std::to_string(record->FileSize) + " " + std::to_string(record->Width) + " x " +
           std::to_string(record->Height);
  });
}

// Every file after position q inside its ratio window whose mean distance is within
// Difference is tested, in the order of its red mean, then its file index.
std::vector<PairEntry> PlainLoopPairs(RunObserver& observer, const WorkingSets& sets,
                                      const Settings& settings) {
  FileContents contents = SomeCopies(sets);
  std::vector<AspectEntry> order;
  for (std::size_t i = 0; i < sets.fingerprints.size(); ++i) {
    if (IsComparableRecord(sets.fingerprints[i])) {
      order.push_back(
          {.file = static_cast<std::int32_t>(i), .ratio = AspectRatio(*sets.fingerprints[i])});
    }
  }
  SortByAspect(order, 0, static_cast<std::int32_t>(order.size()) - 1);

  std::vector<PairEntry> pairs;
  for (std::size_t q = 0; q < order.size(); ++q) {
    const std::int32_t t = order[q].file;
    const double bound = AspectBound(order[q].ratio, settings.HWMlp);
    std::vector<std::int32_t> candidates;
    for (std::size_t o = q + 1; o < order.size() && order[o].ratio < bound; ++o) {
      const std::int32_t f = order[o].file;
      if (MeanDistance(*sets.fingerprints[t], *sets.fingerprints[f]) <= settings.Difference) {
        candidates.push_back(f);
      }
    }
    std::sort(candidates.begin(), candidates.end(), [&](std::int32_t x, std::int32_t y) {
      const std::int32_t red_x = sets.fingerprints[x]->MeanRed;
      const std::int32_t red_y = sets.fingerprints[y]->MeanRed;
      return red_x != red_y ? red_x < red_y : x < y;
    });
    for (const std::int32_t f : candidates) {
      try {
        if (IsSimilarPair(observer, sets, settings, contents, t, f))
          pairs.push_back({.first = t, .second = f});
      } catch (const Error&) {
      }
    }
  }
  return pairs;
}

// Every file of the same size and aspect ratio, means drawn from low..high in each channel,
// cells at the means plus noise of up to grid_noise: every pair is a candidate when the patch
// is within Difference, and the grid test decides near its limit.
struct CrowdedSpec {
  std::int32_t count = 0;
  std::uint32_t seed = 1;
  std::int32_t mean_low = 100;
  std::int32_t mean_high = 100;
  std::int32_t grid_noise = 4;
};

WorkingSets MakeCrowdedRun(const CrowdedSpec& spec) {
  std::mt19937 random(spec.seed);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  WorkingSets sets;
  for (std::int32_t i = 0; i < spec.count; ++i) {
    auto record = std::make_shared<CompactRecord>();
    record->Width = 400;
    record->Height = 300;
    record->FileSize = uniform(1, 40);  // some share a size: the shortcut decides those
    record->MeanBlue = uniform(spec.mean_low, spec.mean_high);
    record->MeanGreen = uniform(spec.mean_low, spec.mean_high);
    record->MeanRed = uniform(spec.mean_low, spec.mean_high);
    const std::int32_t means[3] = {record->MeanBlue, record->MeanGreen, record->MeanRed};
    for (int k = 0; k < kCellCount; ++k) {
      record->Cells[k] =
          std::clamp(means[k % 3] + uniform(-spec.grid_noise, spec.grid_noise), 0, 255);
    }
    WorkingFile file;
    file.path = "/crowd/" + std::to_string(i) + ".jpg";
    file.SetTag(uniform(0, 2) == 0 ? kTagScanned : kTagNew);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::move(record));
  }
  return sets;
}

// Moves one cell of every k-th record out of 0..255, as a results file may; such grids are
// tested on the full records.
void BreakCells(WorkingSets& sets, std::size_t every) {
  for (std::size_t i = 0; i < sets.fingerprints.size(); i += every) {
    if (!sets.fingerprints[i]) continue;
    auto copy = std::make_shared<CompactRecord>(*sets.fingerprints[i]);
    copy->Cells[i % kCellCount] = (i / every) % 2 == 0 ? -3 : 258;
    sets.fingerprints[i] = std::move(copy);
  }
}

struct PropertyCase {
  std::string name;
  test::SyntheticSpec run = {};
  CrowdedSpec crowd = {};  // used instead of run when count > 0
  std::int32_t difference = 13;
  double hwmlp = 1.1;
  std::size_t broken_cells_every = 0;
  std::size_t min_pairs = 0;  // proof that the data exercises the search
};

const std::vector<PropertyCase> kPropertyCases = {
    {.name = "SpreadMeansSmall", .run = {.count = 300, .seed = 10}, .min_pairs = 5},
    {.name = "SpreadMeans", .run = {.count = 4000, .seed = 11}, .min_pairs = 100},
    {.name = "PaletteMeansNearTheLimit",
     .run = {.count = 3000, .seed = 12, .palette = 6},
     .min_pairs = 150},
    {.name = "WideWindowLargeDifference",
     .run = {.count = 2500, .seed = 13, .palette = 10, .near_duplicate_share = 0.2},
     .difference = 60,
     .hwmlp = 1.6,
     .min_pairs = 300},
    {.name = "DifferenceZero",
     .run = {.count = 3000, .seed = 14, .palette = 3},
     .difference = 0,
     .min_pairs = 20},
    {.name = "DifferenceOneNarrowerThanACell",
     .run = {.count = 3000, .seed = 16, .palette = 3},
     .difference = 1,
     .min_pairs = 20},
    {.name = "DifferenceAtItsMaximum",
     .run = {.count = 1500, .seed = 17, .palette = 4},
     .difference = 200,
     .min_pairs = 300},
    {.name = "EveryRatioInTheWindow",
     .run = {.count = 1500, .seed = 18, .palette = 5},
     .hwmlp = 1e300,
     .min_pairs = 50},
    {.name = "NoWindowAtAll", .run = {.count = 500, .seed = 19}, .hwmlp = std::nan("")},
    // Windows that end among the odd crops' ratios, and a factor whose bound falls as the ratio
    // rises below 1: where each window ends must not be carried over from the position before.
    {.name = "NarrowWindows",
     .run = {.count = 3000, .seed = 24, .palette = 4},
     .hwmlp = 1.003,
     .min_pairs = 50},
    {.name = "NegativeFactor", .run = {.count = 1500, .seed = 25, .palette = 4}, .hwmlp = -0.4},
    {.name = "WithUncomparableRecords",
     .run = {.count = 3000, .seed = 15, .palette = 6, .uncomparable_share = 0.05},
     .min_pairs = 150},
    {.name = "CellsOutsideAByte",
     .run = {.count = 3000, .seed = 20, .palette = 6},
     .broken_cells_every = 7,
     .min_pairs = 150},
    {.name = "CrowdedOneMeanOneRatio",
     .crowd = {.count = 1200, .seed = 21, .grid_noise = 3},
     .min_pairs = 1000},
    {.name = "CrowdedAcrossCellCorners",
     .crowd = {.count = 1500, .seed = 22, .mean_low = 50, .mean_high = 62, .grid_noise = 6},
     .min_pairs = 1000},
    {.name = "CrowdedDifferenceZero",
     .crowd = {.count = 1500, .seed = 23, .mean_low = 30, .mean_high = 32, .grid_noise = 0},
     .difference = 0,
     .min_pairs = 1000},
};

void PrintTo(const PropertyCase& row, std::ostream* out) { *out << row.name; }

// A case's settings and files, with the literal search's pairs and message pumps for them.
struct PropertyRun {
  Settings settings;
  WorkingSets sets;
  std::vector<PairEntry> expected;
  int reference_messages = 0;
};

PropertyRun PrepareRun(const PropertyCase& row) {
  PropertyRun run;
  run.settings.Difference = row.difference;
  run.settings.HWMlp = row.hwmlp;
  run.sets = row.crowd.count > 0 ? MakeCrowdedRun(row.crowd) : test::MakeSyntheticRun(row.run);
  if (row.broken_cells_every > 0) BreakCells(run.sets, row.broken_cells_every);
  RecordingObserver observer;
  Status status(observer);
  status.SetCurrentPhase(Phase::kComparing);
  WorkingSets reference_sets = run.sets;
  FileContents contents = SomeCopies(reference_sets);
  FindSimilarPairsReference(status, reference_sets, run.settings, contents);
  run.expected = std::move(reference_sets.pairs);
  run.reference_messages = observer.process_messages_calls;
  return run;
}

std::string SeedOf(const PropertyCase& row) {
  return "seed " + std::to_string(row.crowd.count > 0 ? row.crowd.seed : row.run.seed);
}

class SearchProperty : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(SearchProperty, MatchesTheReferenceSearch) {
  const PropertyCase& row = GetParam();
  SCOPED_TRACE(SeedOf(row));
  PropertyRun run = PrepareRun(row);
  const Settings& settings = run.settings;
  WorkingSets& sets = run.sets;
  const std::vector<PairEntry>& expected = run.expected;
  EXPECT_GE(expected.size(), row.min_pairs);

  RecordingObserver plain_observer;
  EXPECT_EQ(PlainLoopPairs(plain_observer, sets, settings), expected);
  EXPECT_EQ(plain_observer.process_messages_calls, run.reference_messages);

  for (const int threads : {1, 2, 5}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    RecordingObserver observer;
    Status status(observer);
    status.SetCurrentPhase(Phase::kComparing);
    sets.pairs.clear();
    FileContents contents = SomeCopies(sets);
    FindSimilarPairs(status, sets, settings, threads, contents);
    ASSERT_EQ(sets.pairs.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      ASSERT_EQ(sets.pairs[k], expected[k]) << "first difference at pair " << k;
    }
  }
}

// Packed grids for every file (a threshold of 1), for the files of the larger cells only (so
// that packed files meet unpacked ones at the cell borders), and for none: the search itself,
// block by block on one thread, against the literal search.
TEST_P(SearchProperty, PackedGridsForCrowdedCellsChangeNoPair) {
  const PropertyCase& row = GetParam();
  SCOPED_TRACE(SeedOf(row));
  PropertyRun run = PrepareRun(row);
  const Settings& settings = run.settings;
  WorkingSets& sets = run.sets;
  const std::vector<PairEntry>& expected = run.expected;

  for (const std::int32_t crowded : {1, 40, 150, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE("crowded cell " + std::to_string(crowded));
    const PositionSearch search(sets, settings, 2,
                                {.crowded_cell_files = crowded, .alike_share = 0.0});
    PositionSearch::ThreadState state = search.NewThreadState();
    FileContents contents = SomeCopies(sets);
    std::vector<PairEntry> found;
    std::vector<std::size_t> unsure;
    constexpr std::int32_t kBlock = 700;
    for (std::int32_t begin = 0; begin < search.position_count(); begin += kBlock) {
      search.ExamineBlock(begin, std::min(search.position_count(), begin + kBlock), state, found,
                          unsure);
    }
    std::vector<PairEntry> pairs;
    auto next_unsure = unsure.begin();
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (next_unsure != unsure.end() && *next_unsure == k) {
        ++next_unsure;
        if (!contents.Same(found[k].first, found[k].second)) continue;
      }
      pairs.push_back(found[k]);
    }
    ASSERT_EQ(pairs, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeded, SearchProperty, ::testing::ValuesIn(kPropertyCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace duovex
