#pragma once
// An index over the three colour means of the files in aspect order: a grid of cubic cells at
// least Difference + 1 wide, each holding its files' positions in ascending order, in two
// lists: files from the scanned folders and the others. The files whose means lie within
// Difference of a given file (by the sum of the three differences) are in the cells next to its
// own, so a search visits at most 27 cells per file and, thanks to the position order, only
// the part of each list that lies inside the aspect window.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/huge_page_allocator.h"

namespace duovex {

// Blue, green and red means (0..255 each) in bytes 0, 1 and 2; byte 3 is free for flags.
inline std::uint32_t PackMeans(std::int32_t blue, std::int32_t green, std::int32_t red) {
  return static_cast<std::uint32_t>(blue) | static_cast<std::uint32_t>(green) << 8 |
         static_cast<std::uint32_t>(red) << 16;
}
inline std::int32_t MeanOf(std::uint32_t packed, int channel) {
  return static_cast<std::int32_t>(packed >> (8 * channel) & 0xFF);
}
// |dBlue| + |dGreen| + |dRed| of two packed mean triples.
inline std::int32_t PackedMeanDistance(std::uint32_t a, std::uint32_t b) {
  std::int32_t sum = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const std::int32_t d = MeanOf(a, channel) - MeanOf(b, channel);
    sum += d < 0 ? -d : d;
  }
  return sum;
}

struct MeanIndexEntry {
  std::int32_t position = 0;
  std::uint32_t means = 0;  // a copy, so that scanning a list reads one array in order
};

class MeanIndex {
 public:
  MeanIndex() = default;  // empty
  // means[q] and scanned[q] describe the file at aspect position q. difference >= 0.
  MeanIndex(const HugeVector<std::uint32_t>& means, const std::vector<bool>& scanned,
            std::int32_t difference);

  std::int32_t list_count() const { return static_cast<std::int32_t>(offsets_.size()) - 1; }
  // List l is entries()[offsets()[l] .. offsets()[l + 1]).
  const std::vector<std::int32_t>& offsets() const { return offsets_; }
  const HugeVector<MeanIndexEntry>& entries() const { return entries_; }

  std::int32_t cells_per_axis() const { return cells_per_axis_; }
  // Cell (b * cells_per_axis() + g) * cells_per_axis() + r holds lists 2 * cell and 2 * cell + 1.
  std::int32_t FilesInCell(std::int32_t cell) const {
    return offsets_[cell * 2 + 2] - offsets_[cell * 2];
  }

  // The list that holds a file with these means.
  std::int32_t ListOf(std::uint32_t means, bool scanned) const {
    const std::int32_t cell =
        (CellCoordinate(MeanOf(means, 0)) * cells_per_axis_ + CellCoordinate(MeanOf(means, 1))) *
            cells_per_axis_ +
        CellCoordinate(MeanOf(means, 2));
    return cell * 2 + (scanned ? 1 : 0);
  }

  // Calls visit(list) for each list whose cell holds a point within difference of means; the
  // lists of scanned files only when include_scanned.
  template <typename Visit>
  void ForEachNearList(std::uint32_t means, bool include_scanned, Visit&& visit) const;

 private:
  std::int32_t CellCoordinate(std::int32_t mean) const { return mean / width_; }
  // How far mean lies from the nearest value of cell c on one axis.
  std::int32_t AxisGap(std::int32_t mean, std::int32_t c) const {
    const std::int32_t low = c * width_;
    const std::int32_t high = low + width_ - 1;
    return mean < low ? low - mean : (mean > high ? mean - high : 0);
  }

  std::int32_t difference_ = 0;
  std::int32_t width_ = 1;  // cell width in mean units
  std::int32_t cells_per_axis_ = 1;
  std::vector<std::int32_t> offsets_;
  HugeVector<MeanIndexEntry> entries_;
};

template <typename Visit>
void MeanIndex::ForEachNearList(std::uint32_t means, bool include_scanned, Visit&& visit) const {
  std::int32_t low[3];
  std::int32_t high[3];
  for (int channel = 0; channel < 3; ++channel) {
    const std::int64_t mean = MeanOf(means, channel);
    low[channel] =
        CellCoordinate(static_cast<std::int32_t>(std::max<std::int64_t>(0, mean - difference_)));
    high[channel] =
        CellCoordinate(static_cast<std::int32_t>(std::min<std::int64_t>(255, mean + difference_)));
  }
  const std::int32_t blue = MeanOf(means, 0);
  const std::int32_t green = MeanOf(means, 1);
  const std::int32_t red = MeanOf(means, 2);
  for (std::int32_t b = low[0]; b <= high[0]; ++b) {
    const std::int32_t gap_b = AxisGap(blue, b);
    if (gap_b > difference_) continue;
    for (std::int32_t g = low[1]; g <= high[1]; ++g) {
      const std::int32_t gap_bg = gap_b + AxisGap(green, g);
      if (gap_bg > difference_) continue;
      for (std::int32_t r = low[2]; r <= high[2]; ++r) {
        if (gap_bg + AxisGap(red, r) > difference_) continue;
        const std::int32_t cell = (b * cells_per_axis_ + g) * cells_per_axis_ + r;
        visit(cell * 2);
        if (include_scanned) visit(cell * 2 + 1);
      }
    }
  }
}

}  // namespace duovex
