#pragma once
// The default search run once up to a loose bound, each pair with the least `Difference` that
// lists it, so that any limit up to the bound gives its list without a new search: the pairs
// whose difference is within the limit, in the order they were found, are exactly the pairs a
// search at that limit finds, in its order. For the default search only: the tolerant pass
// depends on the first pass's pairs and is not part of it.

#include <cstdint>
#include <vector>

#include "compare/file_contents.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

struct LimitCandidate {
  PairEntry pair;
  std::int64_t difference = 0;
  bool operator==(const LimitCandidate&) const = default;
};

// The bound a live limit searches up to: at least `difference`, at least 30, at most 200 (the
// largest Difference the settings accept).
std::int32_t LooseBound(std::int32_t difference);

// The pairs FindSimilarPairs finds with Difference = `bound` (the other settings as given) on
// `threads` workers, each with its difference. sets.pairs is left as it was.
std::vector<LimitCandidate> FindLimitCandidates(Status& status, WorkingSets& sets,
                                                const Settings& settings, std::int32_t bound,
                                                int threads, FileContents& contents);

// The pairs of a search at `limit` (at most the bound the candidates were found with).
std::vector<PairEntry> PairsWithin(const std::vector<LimitCandidate>& candidates,
                                   std::int64_t limit);

// How many candidates have each difference 0..bound (entry d: difference d).
std::vector<std::int64_t> DifferenceHistogram(const std::vector<LimitCandidate>& candidates,
                                              std::int32_t bound);

}  // namespace duovex
