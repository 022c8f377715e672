#pragma once
// The sort and the merge that turn the collected paths into the working file list: every path
// once with its strongest source tag, excluded paths gone.

#include <cstddef>
#include <string_view>

#include "collect/collected_file.h"
#include "core/parallel_work.h"

namespace duovex {

// The case-folded path order of core/path_order.h (LessFolded), tuned for long shared prefixes.
bool LessForFileList(std::string_view a, std::string_view b);

// Every collected file in the case-folded order with ties broken by the bytes, so byte-equal
// paths always end up side by side and the merge below misses none of them; byte-equal paths
// in the order of their tags and identities.
CollectedList SortCollectedFiles(CollectedFiles& files);
// The same list, sorted on the threads of `work` once there are at least min_parallel files.
CollectedList SortCollectedFiles(CollectedFiles& files, ParallelWork& work,
                                 std::size_t min_parallel = std::size_t{1} << 16);

// On a sorted list: each run of byte-equal paths becomes its first entry carrying the run's
// largest tag, and disappears when that tag is the excluded tag. The order is kept.
void MergeCollectedFiles(CollectedList& list);
// The same on the threads of `work`, in parts of at least min_part entries.
void MergeCollectedFiles(CollectedList& list, ParallelWork& work, std::size_t min_part = 4096);

}  // namespace duovex
