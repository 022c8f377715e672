// The difference of a pair against the literal search, on seeded runs: a pair whose
// difference is d is listed at Difference d and not at d - 1, and the candidates found once up
// to a loose bound give, for every limit up to it, the literal search's list at that limit,
// pair for pair and in order.

#include "results/limit_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "compare/similar_pair.h"
#include "results/verdict.h"
#include "tests/compare/reference_search.h"
#include "tests/compare/synthetic_fingerprints.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// Even files of equal sizes hold the same bytes, odd files are unlike any other: the equal-size
// shortcut then lists some copies at their mean distance, below what their cells need.
FileContents SomeCopies(const WorkingSets& sets) {
  return FileContents(sets.files.size(), [&sets](std::int32_t file) -> std::optional<std::string> {
    if (file % 2 != 0) return "file " + std::to_string(file);
    const CompactRecord& record = *sets.fingerprints[file];
    return std::to_string(record.FileSize) + " " + std::to_string(record.Width) + " x " +
           std::to_string(record.Height);
  });
}

struct RunCase {
  const char* name;
  test::SyntheticSpec spec;
  std::int32_t bound;
};

const RunCase kRuns[] = {
    {.name = "spread means",
     .spec = {.count = 900, .seed = 11, .near_duplicate_share = 0.3},
     .bound = 30},
    {.name = "crowded palette",
     .spec = {.count = 700, .seed = 23, .palette = 4, .near_duplicate_share = 0.2},
     .bound = 30},
    {.name = "copies with other records",
     .spec = {.count = 500, .seed = 5, .near_duplicate_share = 0.5, .scanned_share = 0.2},
     .bound = 45},
};

class LimitCandidates : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    sets_ = test::MakeSyntheticRun(GetParam().spec);
    // Some exact copies keep their records but get another cell, as a copy fingerprinted with
    // other options would: only their equal bytes list them at their mean distance.
    for (std::size_t i = 0; i < sets_.fingerprints.size(); i += 4) {
      auto changed = std::make_shared<CompactRecord>(*sets_.fingerprints[i]);
      changed->Cells[0] = (changed->Cells[0] + 120) % 256;
      sets_.fingerprints[i] = changed;
    }
  }

  // The literal search's pairs at `difference`, cached per value.
  const std::vector<PairEntry>& Literal(std::int64_t difference) {
    auto found = literal_.find(difference);
    if (found != literal_.end()) return found->second;
    Settings settings;
    settings.Difference = static_cast<std::int32_t>(difference);
    WorkingSets sets = sets_;
    sets.pairs.clear();
    RecordingObserver observer;
    Status status(observer);
    status.SetCurrentPhase(Phase::kComparing);
    FileContents contents = SomeCopies(sets);
    FindSimilarPairsReference(status, sets, settings, contents);
    return literal_[difference] = std::move(sets.pairs);
  }

  std::vector<LimitCandidate> Candidates(int threads) {
    RecordingObserver observer;
    Status status(observer);
    status.SetCurrentPhase(Phase::kComparing);
    FileContents contents = SomeCopies(sets_);
    return FindLimitCandidates(status, sets_, Settings{}, GetParam().bound, threads, contents);
  }

  WorkingSets sets_;
  std::map<std::int64_t, std::vector<PairEntry>> literal_;
};

TEST_P(LimitCandidates, APairOfDifferenceDIsListedAtDAndNotBelow) {
  SCOPED_TRACE("seed " + std::to_string(GetParam().spec.seed));
  const std::vector<PairEntry>& loose = Literal(GetParam().bound);
  FileContents contents = SomeCopies(sets_);
  std::map<std::int64_t, int> by_difference;
  for (const PairEntry& pair : loose) {
    const CompactRecord& a = *sets_.fingerprints[pair.first];
    const CompactRecord& b = *sets_.fingerprints[pair.second];
    const std::optional<std::int64_t> d =
        ListingDifference(a, b, SameSizes(a, b) && contents.Same(pair.first, pair.second));
    ASSERT_TRUE(d) << pair.first << ", " << pair.second;
    ASSERT_LE(*d, GetParam().bound);
    ++by_difference[*d];
    const std::vector<PairEntry>& at = Literal(*d);
    EXPECT_NE(std::find(at.begin(), at.end(), pair), at.end())
        << pair.first << ", " << pair.second << " not listed at " << *d;
    if (*d == 0) continue;
    const std::vector<PairEntry>& below = Literal(*d - 1);
    EXPECT_EQ(std::find(below.begin(), below.end(), pair), below.end())
        << pair.first << ", " << pair.second << " listed at " << *d - 1;
  }
  // The runs reach both ends: copies at 0 and pairs found only near the bound.
  EXPECT_GE(loose.size(), 150u);
  EXPECT_GT(by_difference[0], 0);
  EXPECT_GT(by_difference.rbegin()->first, 13);
}

TEST_P(LimitCandidates, EveryLimitUpToTheBoundGivesTheLiteralSearchsList) {
  SCOPED_TRACE("seed " + std::to_string(GetParam().spec.seed));
  const std::vector<LimitCandidate> candidates = Candidates(1);
  EXPECT_EQ(Candidates(3), candidates);
  EXPECT_TRUE(sets_.pairs.empty());
  for (std::int32_t limit = 0; limit <= GetParam().bound; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const std::vector<PairEntry> within = PairsWithin(candidates, limit);
    const std::vector<PairEntry>& literal = Literal(limit);
    ASSERT_EQ(within.size(), literal.size());
    for (std::size_t k = 0; k < literal.size(); ++k) {
      ASSERT_EQ(within[k], literal[k]) << "first difference at pair " << k;
    }
  }
  const std::vector<std::int64_t> histogram = DifferenceHistogram(candidates, GetParam().bound);
  ASSERT_EQ(histogram.size(), static_cast<std::size_t>(GetParam().bound) + 1);
  std::int64_t total = 0;
  for (std::int32_t d = 0; d <= GetParam().bound; ++d) {
    total += histogram[static_cast<std::size_t>(d)];
    EXPECT_EQ(total, static_cast<std::int64_t>(Literal(d).size())) << "limit " << d;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeded, LimitCandidates, ::testing::ValuesIn(kRuns), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

TEST(LimitCandidates, TheLooseBoundStaysWithinTheSettingsRange) {
  EXPECT_EQ(LooseBound(13), 30);
  EXPECT_EQ(LooseBound(0), 30);
  EXPECT_EQ(LooseBound(50), 50);
  EXPECT_EQ(LooseBound(500), 200);
}

}  // namespace
}  // namespace duovex
