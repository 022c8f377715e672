// The tolerant pass against the pass as first written (tests/compare/reference_tolerant_search.h)
// on seeded synthetic runs of photos and their variants: the same pairs, with the same
// tolerances, in the same order, on one thread and on several. And the two facts the pass's
// shortcuts rest on: the orbit bound never exceeds the grid distance in any transform, and two
// views that pass the means test lie in neighbouring cells of the index.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/tolerant_bound.h"
#include "compare/tolerant_index.h"
#include "compare/tolerant_match.h"
#include "compare/tolerant_print.h"
#include "compare/tolerant_search.h"
#include "core/status.h"
#include "core/tolerance.h"
#include "tests/compare/reference_crop_search.h"
#include "tests/compare/reference_tolerant_search.h"
#include "tests/compare/tolerant_run.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

struct PassCase {
  std::string name;
  test::TolerantRunSpec run;
  std::int32_t difference = 13;
  std::size_t min_tolerant_pairs = 10;  // that the pass must add, so that the run tests something
  bool crops = false;                   // TolerantCrops
};

const std::vector<PassCase> kCases = {
    {.name = "Photos", .run = {.run = {.count = 1500, .seed = 71}}},
    {.name = "PhotosWithCrops", .run = {.run = {.count = 1500, .seed = 71}}, .crops = true},
    {.name = "VariantsWithCrops",
     .run = {.run = {.count = 800, .seed = 80}, .variant_share = 0.5, .border_share = 0.6},
     .crops = true},
    {.name = "PaletteColours", .run = {.run = {.count = 1200, .seed = 72, .palette = 5}}},
    {.name = "ManyVariantsAndBorders",
     .run = {.run = {.count = 800, .seed = 73}, .variant_share = 0.5, .border_share = 0.6}},
    {.name = "EveryFileOriented",
     .run = {.run = {.count = 800, .seed = 74}, .oriented_share = 1.0},
     .min_tolerant_pairs = 4},
    {.name = "LargeDifference",
     .run = {.run = {.count = 800, .seed = 75, .palette = 8}, .variant_share = 0.3},
     .difference = 70},
    {.name = "DifferenceZero",
     .run = {.run = {.count = 800, .seed = 76}},
     .difference = 0,
     .min_tolerant_pairs = 0},
    {.name = "NoScannedFiles",
     .run = {.run = {.count = 800, .seed = 77, .scanned_share = 0.0}, .variant_share = 0.3}},
    {.name = "AllScannedFiles",
     .run = {.run = {.count = 600, .seed = 78, .scanned_share = 1.0}, .variant_share = 0.3},
     .min_tolerant_pairs = 0},
    {.name = "WithUncomparableRecords",
     .run = {.run = {.count = 1000, .seed = 79, .uncomparable_share = 0.05}}},
};

void PrintTo(const PassCase& row, std::ostream* out) { *out << row.name; }

class TolerantPassProperty : public ::testing::TestWithParam<PassCase> {};

std::vector<PairEntry> Search(const WorkingSets& run, const Settings& settings, int threads,
                              bool reference) {
  WorkingSets sets = run;
  RecordingObserver observer;
  Status status(observer);
  status.SetCurrentPhase(Phase::kComparing);
  Settings plain = settings;
  plain.TolerantMatching = false;
  if (reference) {
    FindSimilarPairs(status, sets, plain, threads);
    FindTolerantPairsReference(status, sets, settings);
    if (settings.TolerantCrops) FindCropPairsReference(status, sets, settings);
  } else {
    FindSimilarPairs(status, sets, settings, threads);
  }
  return sets.pairs;
}

TEST_P(TolerantPassProperty, SamePairsInTheSameOrderAsThePassAsFirstWritten) {
  const PassCase& row = GetParam();
  SCOPED_TRACE("seed " + std::to_string(row.run.run.seed));
  const WorkingSets run = test::MakeTolerantRun(row.run);
  Settings settings;
  settings.Difference = row.difference;
  settings.TolerantMatching = true;
  settings.TolerantCrops = row.crops;
  const std::vector<PairEntry> expected = Search(run, settings, 1, true);
  const std::vector<PairEntry> plain = [&] {
    Settings off = settings;
    off.TolerantMatching = false;
    return Search(run, off, 1, false);
  }();
  EXPECT_GE(expected.size(), plain.size() + row.min_tolerant_pairs);
  for (const int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::vector<PairEntry> found = Search(run, settings, threads, false);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      ASSERT_EQ(found[k], expected[k])
          << "pair " << k << ": " << found[k].first << ", " << found[k].second << " against "
          << expected[k].first << ", " << expected[k].second;
      ASSERT_EQ(found[k].tolerance, expected[k].tolerance) << "pair " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeded, TolerantPassProperty, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The grid steps of the completed views against their first-written copies, to the last bit:
// the views of a border-heavy, every-file-oriented run (whose completed views have top and
// left frames of many widths), rebanded like one another, normalised over every mask a pair
// can keep, and their distances with and without a point to stop at.
TEST(CompletedViewSteps, GiveTheFirstWrittenValues) {
  const std::uint32_t seed = 83;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const WorkingSets run = test::MakeTolerantRun({.run = {.count = 300, .seed = seed},
                                                 .variant_share = 1.0,
                                                 .border_share = 0.8,
                                                 .oriented_share = 0.5});
  struct Seen {
    const CompactRecord* record;
    TolerantView facts;
  };
  std::vector<Seen> views;
  for (std::size_t i = 0; i < run.fingerprints.size(); ++i) {
    if (!IsComparableRecord(run.fingerprints[i])) continue;
    for (const TolerantView& facts :
         ViewsOf(*run.fingerprints[i], OrientationOf(run, static_cast<std::int32_t>(i)))) {
      views.push_back({.record = run.fingerprints[i].get(), .facts = facts});
    }
  }
  std::size_t completed = 0;
  std::mt19937 random(seed);
  for (std::size_t v = 0; v < views.size(); ++v) {
    const Seen& view = views[v];
    const bool is_completed = view.facts.kept_rows < 1 || view.facts.kept_columns < 1;
    completed += is_completed ? 1 : 0;
    for (const GridTransform transform : kGridTransforms) {
      ASSERT_EQ(RawGridOf(*view.record, view.facts, transform),
                RawGridAsFirstWritten(*view.record, view.facts, transform))
          << "view " << v;
    }
    if (!is_completed) continue;
    // Another view, rebanded like this one both ways round, normalised over this view's mask
    // in each transform and over that cut by the other's.
    const Seen& other = views[random() % views.size()];
    const NormalGrid grid = RawGridOf(*other.record, other.facts, GridTransform::kIdentity);
    for (const bool swapped : {false, true}) {
      const double rows = swapped ? view.facts.kept_columns : view.facts.kept_rows;
      const double columns = swapped ? view.facts.kept_rows : view.facts.kept_columns;
      ASSERT_EQ(Reband(grid, PlanReband(rows, columns)), RebandAsFirstWritten(grid, rows, columns))
          << "view " << v;
    }
    const NormalGrid own = RawGridOf(*view.record, view.facts, GridTransform::kIdentity);
    for (const GridTransform transform : kGridTransforms) {
      const CellMask mask = Transformed(MaskOf(view.facts), transform);
      CellMask keep = MaskOf(other.facts);
      for (int k = 0; k < kCellCount; ++k) keep[k] &= mask[k];
      const NormalisedGrid a = NormalOver(Transformed(own, transform), keep);
      const NormalisedGrid b = NormalOver(grid, keep);
      ASSERT_EQ(a, NormalOverAsFirstWritten(Transformed(own, transform), keep)) << "view " << v;
      ASSERT_EQ(b, NormalOverAsFirstWritten(grid, keep)) << "view " << v;
      const std::int64_t distance = NormalisedDistanceAsFirstWritten(a, b, keep);
      ASSERT_EQ(NormalisedDistance(a, b, keep), distance) << "view " << v;
      for (const std::int64_t below : {distance, distance + 1, distance / 2, std::int64_t{0}}) {
        const std::int64_t found = NormalisedDistanceBelow(a, b, keep, below);
        if (distance < below) {
          ASSERT_EQ(found, distance) << "view " << v << " below " << below;
        } else {
          ASSERT_GE(found, below) << "view " << v << " below " << below;
        }
      }
    }
  }
  EXPECT_GT(completed, 20u);
}

TEST(OrbitBound, NeverExceedsTheDistanceInAnyTransform) {
  const std::uint32_t seed = 2027;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Near grids (a variant and its original) as well as unrelated ones, and values at the ends
  // of what the sums hold.
  for (int trial = 0; trial < 2000; ++trial) {
    NormalGrid a{};
    NormalGrid b{};
    const int spread = trial % 3 == 0 ? 4080 : 300;
    for (int k = 0; k < kCellCount; ++k) {
      a[k] = static_cast<std::int32_t>(random() % (2 * spread + 1)) - spread;
      b[k] = trial % 2 == 0 ? a[k] + static_cast<std::int32_t>(random() % 41) - 20
                            : static_cast<std::int32_t>(random() % (2 * spread + 1)) - spread;
      b[k] = std::clamp(b[k], -4080, 4080);
    }
    ASSERT_TRUE(FitsOrbitSums(a) && FitsOrbitSums(b));
    const std::int64_t bound = OrbitBound(OrbitSumsOf(a), OrbitSumsOf(b));
    // The scan's early-out tests say exactly whether the bound is past a limit, and the ring
    // sums never turn away a view that the orbit sums let through.
    for (const std::int64_t limit : {bound - 1, bound}) {
      EXPECT_EQ(OrbitBoundAbove(OrbitSumsOf(a), OrbitSumsOf(b), limit), bound > limit)
          << "trial " << trial;
    }
    if (FitsRingSums(OrbitSumsOf(a)) && FitsRingSums(OrbitSumsOf(b))) {
      EXPECT_FALSE(RingBoundAbove(RingSumsOf(OrbitSumsOf(a)), RingSumsOf(OrbitSumsOf(b)), bound))
          << "trial " << trial;
    }
    for (const GridTransform transform : kGridTransforms) {
      const NormalGrid turned = Transformed(a, transform);
      EXPECT_EQ(OrbitBound(OrbitSumsOf(turned), OrbitSumsOf(a)), 0) << "trial " << trial;
      ASSERT_LE(bound, DistanceWithin(turned, b, INT64_MAX)) << "trial " << trial;
    }
  }
}

TEST(OrbitBound, SumsOnlyGridsTheyCanHold) {
  NormalGrid grid{};
  grid.fill(4080);
  EXPECT_TRUE(FitsOrbitSums(grid));
  // A ring of 36 cells at the largest value is more than 16 bits hold.
  EXPECT_FALSE(FitsRingSums(OrbitSumsOf(grid)));
  grid.fill(-400);
  EXPECT_TRUE(FitsRingSums(OrbitSumsOf(grid)));
  grid[17] = 4081;
  EXPECT_FALSE(FitsOrbitSums(grid));
  grid[17] = -4081;
  EXPECT_FALSE(FitsOrbitSums(grid));
}

TEST(TolerantIndex, MeansThatMatchLieInNeighbouringCells) {
  const std::uint32_t seed = 2028;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> mean(-20.0f, 280.0f);
  std::uniform_real_distribution<float> step(-0.2f, 0.2f);
  int matched = 0;
  for (int trial = 0; trial < 200000; ++trial) {
    const float a = mean(random);
    // Partners near the edge of what the test lets through: the higher mean a share of
    // kMeanShare above the lower, plus the slack.
    const float b =
        trial % 2 == 0 ? mean(random) : a * (1 - kMeanShare) - kMeanSlack + step(random) * 10;
    const std::array<float, 3> means_a{a, a, a};
    const std::array<float, 3> means_b{b, b, b};
    if (!MeansMatch(means_a, 10, means_b, 10)) continue;
    ++matched;
    ASSERT_LE(std::abs(TolerantIndex::AxisCell(a) - TolerantIndex::AxisCell(b)), 1)
        << "trial " << trial << ": " << a << " and " << b;
  }
  EXPECT_GT(matched, 50000);
}

}  // namespace
}  // namespace duovex

namespace duovex {
namespace {

TEST(RoundHalfAway, AgreesWithTheLibrary) {
  const double edges[] = {0.0,
                          -0.0,
                          0.5,
                          -0.5,
                          1.5,
                          -1.5,
                          2.5,
                          -2.5,
                          std::nextafter(0.5, 0.0),
                          std::nextafter(-0.5, 0.0),
                          std::nextafter(1.5, 2.0),
                          4503599627370495.5,  // 2^52 - 0.5, the last value with a half
                          -4503599627370495.5,
                          4503599627370497.0,
                          9007199254740993.0,
                          4611686018427387904.0,  // 2^62, handed to the library
                          -4611686018427387904.0,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::min(),
                          65279.49999999999,
                          -4080.5};
  for (const double value : edges) {
    EXPECT_EQ(RoundHalfAway(value), std::llround(value)) << std::hexfloat << value;
  }
  const std::uint32_t seed = 2029;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> near(-5000.0, 5000.0);
  for (int trial = 0; trial < 200000; ++trial) {
    // Halves and their neighbours as often as arbitrary values.
    double value = near(random);
    if (trial % 2 == 0) value = std::nextafter(std::floor(value) + 0.5, trial % 4 == 0 ? 0 : 1e9);
    ASSERT_EQ(RoundHalfAway(value), std::llround(value)) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace duovex

namespace duovex {
namespace {

// The test of two views against the test as first written, on the near pairs of a run full of
// framed and turned variants (the completed views' paths). For each pair of views the limits
// are moved to where the first-written test changes its answer: the smallest grid limit that
// accepts the pair (its distance), and the raw limit at which the brightness flag goes; the
// test must change its answer at exactly the same limits, so every distance it computes on the
// way is the same.
TEST(MatchViews, AgreesWithTheTestAsFirstWrittenAtTheLimitsWhereItsAnswerChanges) {
  const test::TolerantRunSpec spec{.run = {.count = 400, .seed = 81},
                                   .variant_share = 0.6,
                                   .border_share = 0.7,
                                   .oriented_share = 0.3};
  SCOPED_TRACE("seed " + std::to_string(spec.run.seed));
  WorkingSets sets = test::MakeTolerantRun(spec);
  Settings wide;
  wide.Difference = 90;
  wide.TolerantMatching = true;
  RecordingObserver observer;
  Status status(observer);
  status.SetCurrentPhase(Phase::kComparing);
  FindTolerantPairsReference(status, sets, wide);
  ASSERT_GT(sets.pairs.size(), 100u);
  int completed_pairs = 0;
  PreparedView prepared;
  // Each pair both ways round: the completed view as the prepared side and as the other.
  std::vector<std::pair<std::int32_t, std::int32_t>> tested;
  for (const PairEntry& pair : sets.pairs) {
    tested.emplace_back(pair.first, pair.second);
    tested.emplace_back(pair.second, pair.first);
  }
  for (const auto& [first, second] : tested) {
    const CompactRecord& ra = *sets.fingerprints[first];
    const CompactRecord& rb = *sets.fingerprints[second];
    const std::vector<TolerantView> views_b = ViewsOf(rb, OrientationOf(sets, second));
    for (const TolerantView& fa : ViewsOf(ra, OrientationOf(sets, first))) {
      PrepareView(ra, fa, prepared);
      for (const TolerantView& fb : views_b) {
        const auto literal = [&](TolerantLimits limits) {
          return MatchViewsAsFirstWritten(prepared, ra, fb, rb, limits);
        };
        // As the pass calls it for a completed view (with what it keeps of it) and without.
        const bool completed = !IsFull(MaskOf(fb));
        const CompletedSide kept = completed ? CompletedSideOf(rb, fb) : CompletedSide{};
        const auto fast = [&](TolerantLimits limits) {
          const std::uint32_t flags = MatchViews(prepared, fb, rb, limits);
          if (completed) {
            EXPECT_EQ(MatchViews(prepared, fb, rb, limits, &kept), flags);
          }
          return flags;
        };
        // The first limit in 0..high at which accepted(limit) holds, or high + 1.
        const auto first_accepted = [](std::int64_t high, const auto& accepted) {
          std::int64_t low = 0;
          ++high;
          while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (accepted(middle)) {
              high = middle;
            } else {
              low = middle + 1;
            }
          }
          return low;
        };
        constexpr std::int64_t kFar = 1 << 20;
        const std::int64_t distance = first_accepted(kFar, [&](std::int64_t limit) {
          return literal({limit, kFar}) != 0;
        });
        if (distance > kFar) continue;
        if (!prepared.full || !IsFull(MaskOf(fb))) ++completed_pairs;
        const std::string where = "files " + std::to_string(first) + " and " +
                                  std::to_string(second) + ", distance " + std::to_string(distance);
        if (distance > 0) {
          ASSERT_EQ(fast({distance - 1, kFar}), 0u) << where;
        }
        const std::int64_t raw = first_accepted(kFar, [&](std::int64_t limit) {
          return (literal({distance, limit}) & kToleranceBrightness) == 0;
        });
        for (const std::int64_t raw_limit : {raw - 1, raw, kFar}) {
          if (raw_limit < 0) continue;
          ASSERT_EQ(fast({distance, raw_limit}), literal({distance, raw_limit}))
              << where << ", raw limit " << raw_limit;
        }
      }
    }
  }
  EXPECT_GT(completed_pairs, 50);
}

}  // namespace
}  // namespace duovex
