#pragma once
// Phase 3 of a run: finds the similar pairs through the aspect window and the colour buckets.

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings);

}  // namespace duovex
