#pragma once
// The second pass of the compare phase with tolerant matching: finds the pairs that the
// default search cannot see because one picture has a border, is brighter or darker, is
// mirrored or turned, or is stored turned with an EXIF orientation; each found pair carries
// what was allowed for (ToleranceFlag).
//
// Scales like the default search: the files are sorted by the proportions of their kept part
// (the longer side over the shorter, so that a quarter turn keeps a file's place), each file
// looks only at the files after it within a tenth in proportion, and of those only at the ones
// whose three turn- and brightness-proof features (TolerantView::features) lie close to its
// own, found through the same kind of index as the colour means.

#include <cstdint>
#include <vector>

#include "compare/tolerant_match.h"
#include "core/parallel_work.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// Appends to sets.pairs, after the pairs already there, the pairs that the tolerant test
// accepts and that are not there yet, ordered by the first file's place in the proportion
// order, then by the second file's index. Uses sets.orientations when it has one entry per
// file. Lets the front end process messages as it goes and throws Cancelled after a stop.
// Runs on the threads the `Threads` setting asks for.
void FindTolerantPairs(Status& status, WorkingSets& sets, const Settings& settings);
// The same on work's threads.
void FindTolerantPairs(Status& status, WorkingSets& sets, const Settings& settings,
                       ParallelWork& work);

// The tolerant test of two files on their own (a and b index sets.files); 0 when not similar,
// else the ToleranceFlag bits with kTolerantMatch set.
std::uint32_t TestTolerantPair(const WorkingSets& sets, const Settings& settings, std::int32_t a,
                               std::int32_t b);

}  // namespace duovex
