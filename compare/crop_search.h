#pragma once
// The crop pass of tolerant matching, run after the tolerant pass: finds the pairs of which one
// picture is a part of the other cut by at most a tenth a side (see crop_match.h), which the
// tolerant test cannot see because the grids cover different parts of the picture.
//
// A crop changes the proportions by more than the tenth the other searches allow, so this
// pass has its own order and window: the files sorted by the proportions of their kept part
// (the longer side over the shorter), each file looking at the files after it within
// kCropRatioTolerance, and of those only at the ones whose channel means lie close enough for
// CropMeansMatch, found through an index of cubic cells over log(mean + 50) as wide as that
// test allows. Pairs already in the list are not tested again.

#include <cstdint>

#include "core/parallel_work.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// Appends to sets.pairs, after the pairs already there, the pairs that the crop test accepts
// and that are not there yet, ordered by the first file's place in the proportion order, then
// by the second file's index. Uses sets.orientations when it has one entry per file. Lets the
// front end process messages as it goes and throws Cancelled after a stop.
void FindCropPairs(Status& status, WorkingSets& sets, const Settings& settings, ParallelWork& work);

// The crop test of two files on their own (a and b index sets.files); 0 when not found, else
// the ToleranceFlag bits with kTolerantMatch set.
std::uint32_t TestCropPair(const WorkingSets& sets, const Settings& settings, std::int32_t a,
                           std::int32_t b);

}  // namespace duovex
