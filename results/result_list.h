#pragma once
// Phase 4 of a run: rates every file, puts the better file of each pair first, fills the
// result list and shows the first pair.

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

void PrepareResults(Status& status, WorkingSets& sets, const Settings& settings);

}  // namespace duovex
