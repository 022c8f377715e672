#pragma once
// The crop pass as plainly as it can be written: one thread, the files in proportion order,
// each tested by TestCropPair against every later file it is not yet paired with. The engine's
// pass, with its window and its index of the means, must give the same pairs, with the same
// tolerances, in the same order.

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// Appends the crop pairs to sets.pairs after those already there, as FindCropPairs.
void FindCropPairsReference(Status& status, WorkingSets& sets, const Settings& settings);

}  // namespace duovex
