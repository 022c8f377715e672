#pragma once
// The aspect table of the compare phase: every file's Width/Height, sorted ascending by a
// partition sort whose tie order decides which file of an equal-ratio pair is tested from
// which side, and the bound of the ratio window that follows each position.

#include <cstdint>
#include <span>

#include "core/compact_record.h"
#include "core/parallel_work.h"

namespace duovex {

struct AspectEntry {
  std::int32_t file = 0;  // index into the working file list
  double ratio = 0;       // Width / Height
  bool operator==(const AspectEntry&) const = default;
};

// Width / Height, divided in extended precision and stored as a double. Needs Height > 0.
double AspectRatio(const CompactRecord& record);

// B = max(r x hwmlp, r + hwmlp - 1), computed in extended precision and stored as a double.
// Files whose ratio is strictly below B follow r in its window.
double AspectBound(double ratio, double hwmlp);

// Sorts entries left..right (inclusive) ascending by ratio with a partition sort on the middle
// element. The order of equal ratios is the one this procedure gives, not that of a library
// sort, and it must stay so: it decides the pair order of a run. Does nothing unless
// 0 <= left < right < entries.size().
void SortByAspect(std::span<AspectEntry> entries, std::int32_t left, std::int32_t right);

// SortByAspect over all of entries, on up to threads threads: the parts of the first partitions
// are sorted at the same time. Each part is sorted by the same steps as in SortByAspect, so the
// order is the same. Parts below min_parallel entries are not split further.
void SortByAspectOnThreads(std::span<AspectEntry> entries, int threads,
                           std::int32_t min_parallel = 1 << 16);
// The same on work's threads.
void SortByAspectOnThreads(std::span<AspectEntry> entries, ParallelWork& work,
                           std::int32_t min_parallel = 1 << 16);

}  // namespace duovex
