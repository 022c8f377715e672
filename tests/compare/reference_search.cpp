#include "tests/compare/reference_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/ratio_order.h"
#include "compare/similar_pair.h"
#include "core/error.h"

namespace duovex {

namespace {

constexpr int kSlotCount = 256;
constexpr int kMaxMean = kSlotCount - 1;

// For one channel, the files filed under each mean value, in ascending file index. An empty
// list is an unused slot: a used one holds at least the file that created it.
using BucketTable = std::array<std::vector<std::int32_t>, kSlotCount>;

struct CandidateCounter {
  std::uint8_t hits = 0;       // +1 for the window, the blue range, the green range
  std::int32_t distance = 0;   // |dMeanBlue| + |dMeanGreen| so far
  std::int32_t position = -1;  // the position these values belong to; any other means zero
};

class CandidateSearch {
 public:
  CandidateSearch(Status& status, WorkingSets& sets, const Settings& settings,
                  FileContents& contents)
      : status_(status), sets_(sets), settings_(settings), contents_(contents) {}

  void Run();

 private:
  void Build();
  void ExaminePosition(std::int32_t q);
  int ChannelPass(std::int32_t q, const BucketTable& table, std::int32_t mean, int qualifying_hits);
  void RedPass(std::int32_t q, std::int32_t t);

  // Counters are not cleared for every position: a counter stamped with another position reads
  // as zero. The outcome is that of clearing all n before each position, at a cost that follows
  // the counters actually touched.
  CandidateCounter& Touch(std::int32_t file, std::int32_t q) {
    CandidateCounter& counter = counters_[file];
    if (counter.position != q) counter = {.hits = 0, .distance = 0, .position = q};
    return counter;
  }
  void SlotRange(std::int32_t mean, std::int32_t& low, std::int32_t& high) const {
    // max(0, mean - Difference) .. min(255, mean + Difference), kept within -1..256 so that an
    // uncorrected Difference far outside 0..200 (even a negative one) gives a sane, possibly
    // empty range.
    const std::int64_t difference = settings_.Difference;
    low = static_cast<std::int32_t>(std::clamp<std::int64_t>(mean - difference, 0, kSlotCount));
    high = static_cast<std::int32_t>(std::clamp<std::int64_t>(mean + difference, -1, kMaxMean));
  }
  const CompactRecord& Record(std::int32_t file) const { return *sets_.fingerprints[file]; }

  Status& status_;
  WorkingSets& sets_;
  const Settings& settings_;
  FileContents& contents_;
  std::vector<AspectEntry> aspect_;
  std::array<BucketTable, 3> buckets_;  // blue, green, red
  std::vector<CandidateCounter> counters_;
};

void CandidateSearch::Build() {
  const std::size_t n = sets_.fingerprints.size();
  aspect_.reserve(n);
  counters_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const RecordPtr& record = sets_.fingerprints[i];
    if (!IsComparableRecord(record)) continue;
    const auto file = static_cast<std::int32_t>(i);
    aspect_.push_back({.file = file, .ratio = AspectRatio(*record)});
    buckets_[0][record->MeanBlue].push_back(file);
    buckets_[1][record->MeanGreen].push_back(file);
    buckets_[2][record->MeanRed].push_back(file);
  }
  SortByAspect(aspect_, 0, static_cast<std::int32_t>(aspect_.size()) - 1);
}

// Files the pass reaches get one more hit and their distance in this channel; returns how many
// of them now have qualifying_hits, i.e. passed every filter so far.
int CandidateSearch::ChannelPass(std::int32_t q, const BucketTable& table, std::int32_t mean,
                                 int qualifying_hits) {
  std::int32_t low = 0;
  std::int32_t high = 0;
  SlotRange(mean, low, high);
  int qualifying = 0;
  for (std::int32_t v = low; v <= high; ++v) {
    const std::int32_t distance = std::abs(mean - v);
    for (const std::int32_t f : table[v]) {
      CandidateCounter& counter = Touch(f, q);
      ++counter.hits;
      counter.distance += distance;
      if (counter.hits == qualifying_hits) ++qualifying;
    }
  }
  return qualifying;
}

void CandidateSearch::RedPass(std::int32_t q, std::int32_t t) {
  const std::int32_t mean = Record(t).MeanRed;
  std::int32_t low = 0;
  std::int32_t high = 0;
  SlotRange(mean, low, high);
  for (std::int32_t v = low; v <= high; ++v) {
    const std::int32_t distance = std::abs(mean - v);
    for (const std::int32_t f : buckets_[2][v]) {
      const CandidateCounter& counter = counters_[f];
      if (counter.position != q || counter.hits != 3) continue;
      if (counter.distance + distance > settings_.Difference) continue;
      // One candidate that cannot be tested (a record without a positive size from a results
      // file) must not cost the others of this file their test.
      try {
        if (IsSimilarPair(status_.observer(), sets_, settings_, contents_, t, f)) {
          sets_.pairs.push_back({.first = t, .second = f});
        }
      } catch (const Error&) {
      }
    }
  }
}

void CandidateSearch::ExaminePosition(std::int32_t q) {
  const std::int32_t t = aspect_[q].file;
  const double bound = AspectBound(aspect_[q].ratio, settings_.HWMlp);

  const auto m = static_cast<std::int32_t>(aspect_.size());
  std::int32_t o = q + 1;
  for (; o < m && aspect_[o].ratio < bound; ++o) ++Touch(aspect_[o].file, q).hits;
  if (o == q + 1) return;

  const CompactRecord& current = Record(t);
  if (ChannelPass(q, buckets_[0], current.MeanBlue, 2) == 0) return;
  if (ChannelPass(q, buckets_[1], current.MeanGreen, 3) == 0) return;
  RedPass(q, t);
}

void CandidateSearch::Run() {
  if (sets_.files.size() != sets_.fingerprints.size()) {
    throw Error("Cannot compare: the file list has " + std::to_string(sets_.files.size()) +
                " entries but the fingerprint list " + std::to_string(sets_.fingerprints.size()));
  }
  if (sets_.fingerprints.size() >
      static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw Error("Cannot compare more than 2147483647 files in one run");
  }
  Build();
  status_.StartStep(Step::kComparing);
  ForEachChunk(static_cast<std::int64_t>(aspect_.size()),
               [this](int, std::int64_t begin, std::int64_t end) {
                 status_.ThrowIfCancelled();
                 status_.AdvanceBy(1);
                 for (std::int64_t q = begin; q < end; ++q) {
                   try {
                     ExaminePosition(static_cast<std::int32_t>(q));
                   } catch (const Error&) {
                     // Abandons this position only; the search goes on with the next one.
                   }
                 }
               });
}

}  // namespace

void FindSimilarPairsReference(Status& status, WorkingSets& sets, const Settings& settings) {
  FileContents contents(sets);
  FindSimilarPairsReference(status, sets, settings, contents);
}

void FindSimilarPairsReference(Status& status, WorkingSets& sets, const Settings& settings,
                               FileContents& contents) {
  CandidateSearch(status, sets, settings, contents).Run();
}

}  // namespace duovex
