#pragma once
// The index of the tolerant pass over the channel means of the views in proportion order:
// cubic cells over log(mean + 50), each holding its views' positions in ascending order in
// two lists, views of files from the scanned folders and the others. MeansMatch lets two
// means through only when the higher one plus 50 is at most 1 / 0.88 times the lower one plus
// 50, that is when their logs differ by less than 0.128, and the cells are wider than that;
// so a view's partners all lie in the (at most) 27 cells around its own, and, thanks to the
// position order, only the part of each list inside the proportion window is read.

#include <array>
#include <cstdint>
#include <vector>

#include "compare/tolerant_bound.h"
#include "core/huge_page_allocator.h"

namespace duovex {

// What the scan of a list reads of a view: enough to run the means test and the feature test
// without touching the view's other facts.
struct TolerantScanEntry {
  std::int32_t position = 0;
  std::uint32_t features = 0;
  std::array<float, 3> means{};
  float contrast = 0;
  bool has_sums = false;  // whether the view's grid has orbit and ring sums (tolerant_bound.h)
  RingSums rings{};
};

class TolerantIndex {
 public:
  // by_position[q] and scanned[q] describe the view at position q; by_position[q].position == q.
  TolerantIndex(const HugeVector<TolerantScanEntry>& by_position, const std::vector<bool>& scanned);

  // List l is entries()[offsets()[l] .. offsets()[l + 1]).
  const std::vector<std::int32_t>& offsets() const { return offsets_; }
  const HugeVector<TolerantScanEntry>& entries() const { return entries_; }
  // Where the view at a position lies in entries().
  std::int32_t EntryOf(std::int32_t position) const { return entry_of_[position]; }

  // Calls visit(list) for each list whose cell lies next to (or is) the cell of means; the
  // lists of scanned files only when include_scanned.
  template <typename Visit>
  void ForEachNearList(const std::array<float, 3>& means, bool include_scanned,
                       Visit&& visit) const;

  // The cell of a mean along one axis, 0..kCellsPerAxis - 1. Means outside 0..255 (which the
  // kept cells of a comparable record never give) count as the nearest end: the means test
  // then still holds between the ends it is moved to.
  static std::int32_t AxisCell(float mean);
  static constexpr std::int32_t kCellsPerAxis = 14;

 private:
  static std::int32_t CellOf(const std::array<float, 3>& means);
  std::vector<std::int32_t> offsets_;
  HugeVector<TolerantScanEntry> entries_;
  HugeVector<std::int32_t> entry_of_;
};

template <typename Visit>
void TolerantIndex::ForEachNearList(const std::array<float, 3>& means, bool include_scanned,
                                    Visit&& visit) const {
  const std::int32_t blue = AxisCell(means[0]);
  const std::int32_t green = AxisCell(means[1]);
  const std::int32_t red = AxisCell(means[2]);
  const auto low = [](std::int32_t c) { return c > 0 ? c - 1 : 0; };
  const auto high = [](std::int32_t c) { return c < kCellsPerAxis - 1 ? c + 1 : c; };
  for (std::int32_t b = low(blue); b <= high(blue); ++b) {
    for (std::int32_t g = low(green); g <= high(green); ++g) {
      for (std::int32_t r = low(red); r <= high(red); ++r) {
        const std::int32_t cell = (b * kCellsPerAxis + g) * kCellsPerAxis + r;
        visit(cell * 2);
        if (include_scanned) visit(cell * 2 + 1);
      }
    }
  }
}

}  // namespace duovex
