#include "results/limit_candidates.h"

#include <algorithm>
#include <utility>

#include "compare/candidate_search.h"
#include "compare/similar_pair.h"
#include "results/verdict.h"

namespace duovex {

std::int32_t LooseBound(std::int32_t difference) {
  constexpr std::int32_t kLeast = 30;
  constexpr std::int32_t kLargest = 200;
  return std::clamp(std::max(difference, kLeast), 0, kLargest);
}

std::vector<LimitCandidate> FindLimitCandidates(Status& status, WorkingSets& sets,
                                                const Settings& settings, std::int32_t bound,
                                                int threads, FileContents& contents) {
  Settings loose = settings;
  loose.Difference = bound;
  std::vector<PairEntry> kept = std::exchange(sets.pairs, {});
  try {
    FindSimilarPairs(status, sets, loose, threads, contents);
  } catch (...) {
    sets.pairs = std::move(kept);
    throw;
  }
  std::vector<PairEntry> found = std::exchange(sets.pairs, std::move(kept));

  std::vector<LimitCandidate> candidates;
  candidates.reserve(found.size());
  for (const PairEntry& pair : found) {
    const CompactRecord& a = *sets.fingerprints[pair.first];
    const CompactRecord& b = *sets.fingerprints[pair.second];
    // In the order the search tested the pair: the proportion measure is not symmetric. The
    // bytes are asked about only where the equal-size shortcut could apply.
    const bool same_bytes = SameSizes(a, b) && contents.Same(pair.first, pair.second);
    // A found pair always has a difference within the bound; the fallback only guards
    // against a record changed under the search.
    const std::int64_t difference = ListingDifference(a, b, same_bytes).value_or(bound);
    candidates.push_back({.pair = pair, .difference = difference});
  }
  return candidates;
}

std::vector<PairEntry> PairsWithin(const std::vector<LimitCandidate>& candidates,
                                   std::int64_t limit) {
  std::vector<PairEntry> pairs;
  for (const LimitCandidate& candidate : candidates) {
    if (candidate.difference <= limit) pairs.push_back(candidate.pair);
  }
  return pairs;
}

std::vector<std::int64_t> DifferenceHistogram(const std::vector<LimitCandidate>& candidates,
                                              std::int32_t bound) {
  std::vector<std::int64_t> counts(static_cast<std::size_t>(std::max(bound, 0)) + 1, 0);
  for (const LimitCandidate& candidate : candidates) {
    const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(
        candidate.difference, 0, static_cast<std::int64_t>(counts.size()) - 1));
    ++counts[at];
  }
  return counts;
}

}  // namespace duovex
