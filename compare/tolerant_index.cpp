#include "compare/tolerant_index.h"

#include <algorithm>
#include <cmath>

namespace duovex {
namespace {

// log(255 + 50) - log(50) = 1.808 spread over 14 cells of 0.13, a little more than the 0.128
// (-log 0.88, with room for the rounding of the float test) that the means test allows.
constexpr double kCellWidth = 0.13;
constexpr double kMeanOffset = 50;

}  // namespace

std::int32_t TolerantIndex::AxisCell(float mean) {
  const double clamped = mean > 0 ? std::min<double>(mean, 255) : 0;
  const double cell =
      std::floor((std::log(clamped + kMeanOffset) - std::log(kMeanOffset)) / kCellWidth);
  return std::clamp(static_cast<std::int32_t>(cell), 0, kCellsPerAxis - 1);
}

std::int32_t TolerantIndex::CellOf(const std::array<float, 3>& means) {
  return (AxisCell(means[0]) * kCellsPerAxis + AxisCell(means[1])) * kCellsPerAxis +
         AxisCell(means[2]);
}

TolerantIndex::TolerantIndex(const HugeVector<TolerantScanEntry>& by_position,
                             const std::vector<bool>& scanned) {
  constexpr std::int32_t kLists = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis * 2;
  std::vector<std::int32_t> list_of(by_position.size());
  offsets_.assign(kLists + 1, 0);
  for (std::size_t q = 0; q < by_position.size(); ++q) {
    list_of[q] = CellOf(by_position[q].means) * 2 + (scanned[q] ? 1 : 0);
    ++offsets_[list_of[q] + 1];
  }
  for (std::int32_t l = 0; l < kLists; ++l) offsets_[l + 1] += offsets_[l];
  // Filled in position order, so each list ascends.
  entries_.resize(by_position.size());
  entry_of_.resize(by_position.size());
  std::vector<std::int32_t> next(offsets_.begin(), offsets_.end() - 1);
  for (std::size_t q = 0; q < by_position.size(); ++q) {
    entry_of_[q] = next[list_of[q]]++;
    entries_[entry_of_[q]] = by_position[q];
  }
}

}  // namespace duovex
