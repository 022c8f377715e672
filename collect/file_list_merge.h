#pragma once
// The sort and the merge that turn the collected paths into the working file list: every path
// once with its strongest source tag, excluded paths gone.

#include <vector>

#include "collect/collected_file.h"

namespace duovex {

// Case-folded order with ties broken by the bytes, so byte-equal paths always end up side by
// side and the merge below misses none of them.
void SortCollectedFiles(std::vector<CollectedFile>& files);

// On a sorted list: each run of byte-equal paths becomes its first entry carrying the run's
// largest tag, and disappears when that tag is the excluded tag. The order is kept.
void MergeCollectedFiles(std::vector<CollectedFile>& files);

}  // namespace duovex
