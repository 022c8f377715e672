#pragma once
// "Only across folders": for people who compare one folder against another, the pairs whose
// two files lie in the same folder are left out of the list.

#include "core/working_sets.h"

namespace duovex {

// Drops from the pair list every pair whose files have the same parent folder (by path, as
// listed); the order of the others stays. Pairs naming a file outside the list stay for the
// caller's checks to find.
void DropPairsWithinFolders(WorkingSets& sets);

}  // namespace duovex
