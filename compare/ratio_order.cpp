#include "compare/ratio_order.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace duovex {

// The ratios and the bound are defined as 80-bit quotients rounded once to double.
static_assert(std::numeric_limits<long double>::digits == 64,
              "aspect ratios need x87 extended precision");

double AspectRatio(const CompactRecord& record) {
  return static_cast<double>(static_cast<long double>(record.Width) /
                             static_cast<long double>(record.Height));
}

double AspectBound(double ratio, double hwmlp) {
  const long double r = ratio;
  const long double m = hwmlp;
  // The additive term is the larger below r = 1, the product above it. The window ends
  // strictly below B, so B must come out exactly as the extended computation gives it: in double
  // arithmetic 0.1 + 1.1 - 1 would land three units higher and let in ratios that belong outside.
  return static_cast<double>(std::max(r * m, r + m - 1.0L));
}

namespace {

// One partition step over left..right; returns the final i and j. Ratios are finite (files
// without a positive size never enter the table), so the middle element bounds both scans.
std::pair<std::int32_t, std::int32_t> Partition(std::span<AspectEntry> entries, std::int32_t left,
                                                std::int32_t right) {
  std::int32_t i = left;
  std::int32_t j = right;
  // left + (right - left) / 2 is (left + right) div 2 without the overflow of the sum.
  const double pivot = entries[left + (right - left) / 2].ratio;
  do {
    while (entries[i].ratio < pivot) ++i;
    while (pivot < entries[j].ratio) --j;
    if (i <= j) {
      std::swap(entries[i], entries[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  return {i, j};
}

}  // namespace

void SortByAspect(std::span<AspectEntry> entries, std::int32_t left, std::int32_t right) {
  if (left < 0 || right < left || static_cast<std::size_t>(right) >= entries.size()) return;
  // The two parts of a partition are disjoint, so the order in which they are sorted does not
  // change the result. Recursing into the smaller part and looping on the larger one keeps the
  // stack depth logarithmic even for ratio sequences that defeat a middle pivot, which a
  // crafted results file could supply.
  while (left < right) {
    const auto [i, j] = Partition(entries, left, right);
    if (j - left < right - i) {
      if (left < j) SortByAspect(entries, left, j);
      left = i;
    } else {
      if (i < right) SortByAspect(entries, i, right);
      right = j;
    }
  }
}

namespace {

void SortPartOnThreads(std::span<AspectEntry> entries, std::int32_t left, std::int32_t right,
                       int threads, std::int32_t min_parallel, ParallelWork& work) {
  if (threads < 2 || right - left < std::max(min_parallel, 2)) {
    SortByAspect(entries, left, right);
    return;
  }
  const auto [i, j] = Partition(entries, left, right);
  const int others = threads / 2;
  work.Both(
      [&, i = i] { SortPartOnThreads(entries, i, right, others, min_parallel, work); },
      [&, j = j] { SortPartOnThreads(entries, left, j, threads - others, min_parallel, work); });
}

}  // namespace

void SortByAspectOnThreads(std::span<AspectEntry> entries, int threads, std::int32_t min_parallel) {
  ParallelWork work(threads);
  SortByAspectOnThreads(entries, work, min_parallel);
}

void SortByAspectOnThreads(std::span<AspectEntry> entries, ParallelWork& work,
                           std::int32_t min_parallel) {
  if (entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("SortByAspectOnThreads: too many entries");
  }
  SortPartOnThreads(entries, 0, static_cast<std::int32_t>(entries.size()) - 1, work.threads(),
                    min_parallel, work);
}

}  // namespace duovex
