#pragma once
// Phase 3 of a run: finds the similar pairs through the aspect window and the colour buckets.

#include "compare/file_contents.h"
#include "core/compact_record.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// Appends to sets.pairs every pair (current file, candidate) that IsSimilarPair accepts among
// the files that follow the current file in the aspect order inside its ratio window and lie
// within settings.Difference in mean distance. Pairs come by aspect position of the current
// file, then by the candidate's red mean, then by file index, whatever the thread count.
// Reports 101 progress steps on the current phase (total 100), lets the front end process
// messages at each step and while it waits for the workers, and throws Cancelled at a chunk
// boundary after a stop request; the pairs of the chunks before it are in the list. The pair
// test runs on a compact copy of the records, without the observer. Requires sets.files and
// sets.fingerprints to be of the same length.
void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings, int threads);
// The same with the files' bytes read through contents, for the pairs of equal sizes that only
// equal bytes make similar.
void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings, int threads,
                      FileContents& contents);
// The same on the threads the `Threads` setting asks for (core/thread_count.h), so that one
// setting governs the loading phase and the comparison alike.
void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings);

// One thread per core the process may use, at least one.
int DefaultCompareThreads();

// Whether a record can take part in the search: a positive height and width and three means in
// 0..255, as every computed fingerprint has. Records read from a results file may break this;
// such files are left out of the aspect table and the colour buckets and so are in no pair.
bool IsComparableRecord(const RecordPtr& record);

}  // namespace duovex
