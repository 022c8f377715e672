#pragma once
// Pairs coming back with their files: a removal sets the rows of a removed file aside
// (WorkingSets::removed_pairs), and an undo that brings the file back to where it was puts
// them back into the result list, as long as the other file of the pair is there too.

#include <string>
#include <vector>

#include "core/run_observer.h"
#include "core/working_sets.h"

namespace duovex {

// Appends to the pair list and the result list every set-aside pair that holds one of the
// restored paths and whose two files exist; those pairs leave the set-aside list. A pair whose
// other file is still removed stays set aside, for the undo that restores that one. Returns the
// number of rows added.
int RestorePairsOf(RunObserver& observer, WorkingSets& sets,
                   const std::vector<std::string>& restored_paths);

}  // namespace duovex
