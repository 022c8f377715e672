// Tolerant matching on seeded synthetic runs: with the option off the search is the literal
// reference search, pair for pair; with it on the reference's pairs come first, unchanged, and
// the pairs after them are exactly those that the tolerant test accepts when it is run on every
// pair of files, each once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/crop_search.h"
#include "compare/grid_transform.h"
#include "compare/tolerant_search.h"
#include "core/status.h"
#include "tests/compare/reference_search.h"
#include "tests/compare/synthetic_fingerprints.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// Adds, for every k-th record, a copy turned or flipped by one of the eight transforms, its
// cells scaled by a gain near 1 and moved by a little noise, as a tolerant variant would be.
void AddVariants(WorkingSets& sets, std::size_t every, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::size_t originals = sets.fingerprints.size();
  for (std::size_t i = 0; i < originals; i += every) {
    const RecordPtr& source = sets.fingerprints[i];
    if (!IsComparableRecord(source)) continue;
    const GridTransform transform = kGridTransforms[random() % kGridTransforms.size()];
    const double gain = 0.9 + (random() % 21) / 100.0;
    auto copy = std::make_shared<CompactRecord>(*source);
    const CellMap map = MapOf(transform);
    for (int k = 0; k < kCellCount; ++k) {
      const int noise = static_cast<int>(random() % 5) - 2;
      copy->Cells[k] = std::clamp(static_cast<int>(source->Cells[map[k]] * gain) + noise, 0, 255);
    }
    copy->MeanBlue = std::clamp(static_cast<int>(source->MeanBlue * gain), 0, 255);
    copy->MeanGreen = std::clamp(static_cast<int>(source->MeanGreen * gain), 0, 255);
    copy->MeanRed = std::clamp(static_cast<int>(source->MeanRed * gain), 0, 255);
    if (SwapsSides(transform)) std::swap(copy->Width, copy->Height);
    copy->FileSize += 17;
    WorkingFile file;
    file.path = "/variants/" + std::to_string(i) + ".jpg";
    file.SetTag(random() % 2 == 0 ? kTagScanned : kTagNew);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::move(copy));
  }
  // Orientations for some files, as a camera's export would have them.
  sets.orientations.assign(sets.files.size(), 1);
  for (std::size_t i = 0; i < sets.orientations.size(); i += 11) {
    sets.orientations[i] = static_cast<std::uint8_t>(1 + random() % 8);
  }
}

struct TolerantCase {
  std::string name;
  test::SyntheticSpec run;
  std::int32_t difference = 13;
  std::size_t variant_every = 5;
  std::size_t min_tolerant_pairs = 0;
  bool crops = false;  // TolerantCrops
};

const std::vector<TolerantCase> kCases = {
    {.name = "Spread", .run = {.count = 600, .seed = 31}, .min_tolerant_pairs = 30},
    {.name = "SpreadWithCrops",
     .run = {.count = 600, .seed = 31},
     .min_tolerant_pairs = 30,
     .crops = true},
    {.name = "Palette", .run = {.count = 500, .seed = 32, .palette = 4}, .min_tolerant_pairs = 25},
    {.name = "LargeDifference",
     .run = {.count = 400, .seed = 33, .palette = 6},
     .difference = 60,
     .variant_every = 3,
     .min_tolerant_pairs = 60},
    {.name = "DifferenceZero", .run = {.count = 300, .seed = 34}, .difference = 0},
    {.name = "WithUncomparableRecords",
     .run = {.count = 500, .seed = 35, .uncomparable_share = 0.05},
     .min_tolerant_pairs = 25},
};

void PrintTo(const TolerantCase& row, std::ostream* out) { *out << row.name; }

class TolerantProperty : public ::testing::TestWithParam<TolerantCase> {};

TEST_P(TolerantProperty, DefaultPairsFirstThenEveryTolerantPairOnce) {
  const TolerantCase& row = GetParam();
  SCOPED_TRACE("seed " + std::to_string(row.run.seed));
  WorkingSets sets = test::MakeSyntheticRun(row.run);
  AddVariants(sets, row.variant_every, row.run.seed);
  Settings settings;
  settings.Difference = row.difference;

  RecordingObserver reference_observer;
  Status reference_status(reference_observer);
  reference_status.SetCurrentPhase(Phase::kComparing);
  WorkingSets reference = sets;
  FindSimilarPairsReference(reference_status, reference, settings);

  // Off: the literal search, pair for pair, whatever the orientations say.
  for (const int threads : {1, 3}) {
    RecordingObserver observer;
    Status status(observer);
    status.SetCurrentPhase(Phase::kComparing);
    WorkingSets off = sets;
    FindSimilarPairs(status, off, settings, threads);
    ASSERT_EQ(off.pairs, reference.pairs);
  }

  settings.TolerantMatching = true;
  settings.TolerantCrops = row.crops;
  RecordingObserver observer;
  Status status(observer);
  status.SetCurrentPhase(Phase::kComparing);
  WorkingSets on = sets;
  FindSimilarPairs(status, on, settings, 2);
  ASSERT_GE(on.pairs.size(), reference.pairs.size());
  const std::vector<PairEntry> prefix(
      on.pairs.begin(), on.pairs.begin() + static_cast<std::ptrdiff_t>(reference.pairs.size()));
  ASSERT_EQ(prefix, reference.pairs);

  std::set<std::pair<std::int32_t, std::int32_t>> known;
  for (const PairEntry& pair : reference.pairs) known.insert(std::minmax(pair.first, pair.second));
  std::set<std::pair<std::int32_t, std::int32_t>> expected;
  const auto n = static_cast<std::int32_t>(sets.files.size());
  for (std::int32_t a = 0; a < n; ++a) {
    for (std::int32_t b = a + 1; b < n; ++b) {
      if (known.contains({a, b})) continue;
      if (TestTolerantPair(sets, settings, a, b) != 0 ||
          (settings.TolerantCrops && TestCropPair(sets, settings, a, b) != 0)) {
        expected.insert({a, b});
      }
    }
  }
  std::set<std::pair<std::int32_t, std::int32_t>> found;
  for (std::size_t k = reference.pairs.size(); k < on.pairs.size(); ++k) {
    const PairEntry& pair = on.pairs[k];
    EXPECT_NE(pair.tolerance, 0);
    EXPECT_TRUE(found.insert(std::minmax(pair.first, pair.second)).second)
        << "pair " << k << " twice";
  }
  EXPECT_EQ(found, expected);
  EXPECT_GE(found.size(), row.min_tolerant_pairs);
}

INSTANTIATE_TEST_SUITE_P(Seeded, TolerantProperty, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace duovex
