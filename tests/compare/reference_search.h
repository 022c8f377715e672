#pragma once
// The one-thread search through the aspect window, the colour buckets and per-file candidate
// counters, exactly as the compare phase first did it: every position visits its whole window
// and the bucket slots of its colour ranges, and calls IsSimilarPair (which pumps messages) for
// each candidate on the calling thread. The engine's search must give the same pair list in the
// same order; the tests and the benchmark compare the two.

#include "compare/file_contents.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// Appends the similar pairs to sets.pairs by aspect position of the current file, then by the
// candidate's red mean, then by file index, with 101 progress steps and a stop check at each
// chunk boundary.
void FindSimilarPairsReference(Status& status, WorkingSets& sets, const Settings& settings);
// The same with the files' bytes read through contents.
void FindSimilarPairsReference(Status& status, WorkingSets& sets, const Settings& settings,
                               FileContents& contents);

}  // namespace duovex
