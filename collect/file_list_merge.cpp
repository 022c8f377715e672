#include "collect/file_list_merge.h"

#include <algorithm>

#include "core/path_order.h"
#include "core/working_sets.h"

namespace duovex {

void SortCollectedFiles(std::vector<CollectedFile>& files) {
  std::sort(files.begin(), files.end(), [](const CollectedFile& a, const CollectedFile& b) {
    return LessFolded(a.path, b.path);
  });
}

void MergeCollectedFiles(std::vector<CollectedFile>& files) {
  // Compacting in one forward pass gives the same list as removing run by run from the end,
  // without the quadratic cost of erasing from the middle of a vector.
  std::size_t kept = 0;
  for (std::size_t start = 0; start < files.size();) {
    std::size_t end = start + 1;
    std::int32_t strongest = files[start].tag;
    while (end < files.size() && files[end].path == files[start].path) {
      strongest = std::max(strongest, files[end].tag);
      ++end;
    }
    if (strongest != kTagExcluded) {
      if (kept != start) files[kept] = std::move(files[start]);
      files[kept].tag = strongest;
      ++kept;
    }
    start = end;
  }
  files.resize(kept);
}

}  // namespace duovex
