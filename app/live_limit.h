#pragma once
// The live limit: a run of the default search keeps its pairs up to a loose bound, each with
// the least Difference that lists it (results/limit_candidates.h), so that the list a run at
// any lower Difference makes comes back without a new search. The window asks for it; the
// command line never does.

#include <cstdint>
#include <vector>

#include "results/limit_candidates.h"

namespace duovex {

class Application;

struct LiveLimit {
  bool wanted = false;     // the front end moves the limit: its runs may relist
  std::int32_t bound = 0;  // the limit the candidates reach; 0 when the run cannot relist
  bool searched = false;   // the candidates are there (the search up to the bound has run)
  std::vector<LimitCandidate> candidates;
  bool Available() const { return bound > 0; }
  void Clear() {
    bound = 0;
    searched = false;
    candidates.clear();
  }
};

// Phase 3 of a run: FindSimilarPairs. With the live limit wanted and the default search (no
// tolerant matching) the run can relist later: the search up to the loose bound runs only
// when the limit is first moved, so a run costs what it costs without the live limit.
void FindPairsOfRun(Application& app);

// The search up to the loose bound over the run's files, once (SearchLimitCandidates does
// nothing when the candidates are there or the run cannot relist).
void SearchLimitCandidates(Application& app);

// The list a run at the current Difference (at most the bound) makes of the same files, from
// the candidates: the pairs within it, less those of files removed since (and pairs a removal
// set aside), the decisions applied as the run applies them, rated and best first, reported as
// one new list. The selected pair stays selected where it is still listed. Nothing happens
// without candidates.
void RelistAtLimit(Application& app);

}  // namespace duovex
