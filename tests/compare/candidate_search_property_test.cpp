// The bucket search against a plain double loop over the aspect order: same pairs, same order,
// same number of pair tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compare/ratio_order.h"
#include "compare/candidate_search.h"
#include "compare/similarity_test.h"
#include "core/error.h"
#include "core/recording_toolkit.h"
#include "core/status.h"
#include "tests/compare/synthetic_fingerprints.h"

namespace duovex {
namespace {

// Every file after position q inside its ratio window whose mean distance is within
// Difference is tested, in the order of its red mean, then its file index.
std::vector<PairEntry> ReferencePairs(Toolkit& toolkit, const WorkingSets& sets,
                                      const Settings& settings) {
  std::vector<AspectEntry> order;
  for (std::size_t i = 0; i < sets.fingerprints.size(); ++i) {
    if (IsComparableRecord(sets.fingerprints[i])) {
      order.push_back({.file = static_cast<std::int32_t>(i),
                       .ratio = AspectRatio(*sets.fingerprints[i])});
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
        if (IsSimilarPair(toolkit, sets, settings, t, f)) pairs.push_back({.first = t, .second = f});
      } catch (const Error&) {
      }
    }
  }
  return pairs;
}

struct PropertyCase {
  std::string name;
  test::SyntheticSpec run;
  std::int32_t difference = 13;
  double hwmlp = 1.1;
  std::size_t min_pairs = 1;  // proof that the data exercises the search
};

const std::vector<PropertyCase> kPropertyCases = {
    {.name = "SpreadMeans", .run = {.count = 4000, .seed = 11}, .min_pairs = 100},
    {.name = "PaletteMeansNearTheLimit", .run = {.count = 3000, .seed = 12, .palette = 6},
     .min_pairs = 150},
    {.name = "WideWindowLargeDifference",
     .run = {.count = 2500, .seed = 13, .palette = 10, .near_duplicate_share = 0.2},
     .difference = 60, .hwmlp = 1.6, .min_pairs = 300},
    {.name = "DifferenceZero", .run = {.count = 3000, .seed = 14, .palette = 3}, .difference = 0,
     .min_pairs = 20},
    {.name = "WithUncomparableRecords",
     .run = {.count = 3000, .seed = 15, .palette = 6, .uncomparable_share = 0.05},
     .min_pairs = 150},
};

void PrintTo(const PropertyCase& row, std::ostream* out) { *out << row.name; }

class SearchProperty : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(SearchProperty, MatchesThePlainLoop) {
  const PropertyCase& row = GetParam();
  Settings settings;
  settings.Difference = row.difference;
  settings.HWMlp = row.hwmlp;
  WorkingSets sets = test::MakeSyntheticRun(row.run);

  RecordingToolkit reference_toolkit;
  const std::vector<PairEntry> expected = ReferencePairs(reference_toolkit, sets, settings);

  RecordingToolkit toolkit;
  Status status(toolkit);
  status.SetCurrentGauge(Control::Gauge3);
  FindSimilarPairs(status, sets, settings);

  SCOPED_TRACE("seed " + std::to_string(row.run.seed));
  EXPECT_GE(expected.size(), row.min_pairs);
  EXPECT_EQ(toolkit.process_messages_calls, reference_toolkit.process_messages_calls);
  ASSERT_EQ(sets.pairs.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(sets.pairs[k], expected[k]) << "first difference at pair " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeded, SearchProperty, ::testing::ValuesIn(kPropertyCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace duovex
