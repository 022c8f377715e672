#include "compare/mean_index.h"

#include <algorithm>

namespace duovex {

MeanIndex::MeanIndex(const HugeVector<std::uint32_t>& means, const std::vector<bool>& scanned,
                     std::int32_t difference)
    : difference_(difference) {
  // Difference + 1 wide cells keep every partner within the neighbouring cells. Below 4 the
  // grid would grow to millions of mostly empty cells for little gain; 256 holds everything.
  width_ =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{difference} + 1, 4, 256));
  cells_per_axis_ = 255 / width_ + 1;
  const std::int32_t cells = cells_per_axis_ * cells_per_axis_ * cells_per_axis_;

  const auto list_of = [&](std::size_t q) { return ListOf(means[q], scanned[q]); };
  // A counting sort by list; positions go in ascending, so every list comes out sorted.
  offsets_.assign(static_cast<std::size_t>(cells) * 2 + 1, 0);
  for (std::size_t q = 0; q < means.size(); ++q) ++offsets_[list_of(q) + 1];
  for (std::size_t l = 1; l < offsets_.size(); ++l) offsets_[l] += offsets_[l - 1];
  entries_.resize(means.size());
  std::vector<std::int32_t> next(offsets_.begin(), offsets_.end() - 1);
  for (std::size_t q = 0; q < means.size(); ++q) {
    entries_[next[list_of(q)]++] = {.position = static_cast<std::int32_t>(q), .means = means[q]};
  }
}

}  // namespace duovex
