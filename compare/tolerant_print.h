#pragma once
// What tolerant matching compares of a file: its grid turned upright by the EXIF orientation,
// with each channel's mean taken out and the contrast scaled to one measure, so that a
// brighter or darker copy gives nearly the same numbers; and the proportions of the part that
// border cutting kept, so that a bordered copy has the proportions of the picture inside.

#include <array>
#include <cstdint>
#include <vector>

#include "compare/grid_transform.h"
#include "core/compact_record.h"

namespace duovex {

// The scaled grid's mean absolute deviation from the channel means.
inline constexpr int kNormalContrast = 64;

using NormalGrid = std::array<std::int32_t, kCellCount>;
// 1 for a cell that shows only the picture, 0 for one that a completed view cannot trust.
using CellMask = std::array<std::int32_t, kCellCount>;

struct TolerantView {
  double ratio = 1;              // width / height of the kept part, upright
  std::array<float, 3> means{};  // of the cells, per channel
  float contrast = 0;            // mean absolute deviation of the cells from their means
  std::array<float, 4> crop{0, 1, 0,
                            1};  // top, bottom, left, right; the whole picture without crop values
  GridTransform upright = GridTransform::kIdentity;
  // The share of the grid's rows (from the top) and columns (from the left) that show the
  // picture; below 1 in the completed view (see ViewsOf).
  float kept_rows = 1;
  float kept_columns = 1;
  // Three numbers that neither brightness nor any flip or turn changes: per channel, the mean
  // of the normal grid over the middle 6 x 6 cells, moved to 0..255.
  std::uint32_t features = 0;
};

// Needs a comparable record (positive sizes, cells in 0..255).
TolerantView FactsOf(const CompactRecord& record, int orientation);

// The ways a file may be seen: as its record has it and, when border cutting found a border at
// the top or the left but none at the bottom or the right, also completed with a border of the
// same width there. Border cutting scans a large picture shrunk to 199 pixels a side, and
// the last row and column of its scan still hold the picture's own pixels, so it never finds a
// border at the bottom or the right of such a picture; a frame is mostly even all round.
std::vector<TolerantView> ViewsOf(const CompactRecord& record, int orientation);

// Fills the means, contrast and features of facts from the record's kept cells.
void Describe(const CompactRecord& record, TolerantView& facts);

// Which cells of the normal grid count, turned upright: all but, in a completed view, the last
// row or column, whose old band held the picture's edge and part of the border.
CellMask MaskOf(const TolerantView& facts);
bool IsFull(const CellMask& mask);

// Sum of |a[k] - b[k]| over the cells both masks keep, scaled up to all cells.
std::int64_t MaskedDistance(const NormalGrid& a, const CellMask& mask_a, const NormalGrid& b,
                            const CellMask& mask_b);

// A whole picture's grid as a bordered copy's completed view would show it: the same band
// edges, the same smoothing, so that the two compare like with like.
NormalGrid Reband(const NormalGrid& grid, double kept_rows, double kept_columns);
// The same in two steps, for a caller that rebands many grids alike: the band weights along
// each axis, then the grid through them.
using RebandMatrix = std::array<std::array<double, kGridBands>, kGridBands>;
// A band matrix kept as the non-zero weights of each new band, in ascending order of the old
// band they take: rebanding adds only these, in the order the whole row would add them, so
// the sums come out the same to the last bit.
struct RebandTaps {
  std::array<std::array<double, kGridBands>, kGridBands> weight{};
  std::array<std::array<std::uint8_t, kGridBands>, kGridBands> band{};
  std::array<std::uint8_t, kGridBands> count{};
};
struct RebandPlan {
  RebandTaps rows;
  RebandTaps columns;
};
RebandPlan PlanReband(double kept_rows, double kept_columns);
NormalGrid Reband(const NormalGrid& grid, const RebandPlan& plan);

// The raw grids normalised over the cells `keep` holds, then compared there, scaled up to all
// cells: the measure for a completed view, whose means and contrast must come from the same
// cells on both sides.
std::int64_t CommonNormalDistance(const NormalGrid& raw_a, const NormalGrid& raw_b,
                                  const CellMask& keep);
// The same in two steps, for a caller that compares one grid with many: each raw grid
// normalised over the cells keep holds (their channel means out, their contrast scaled to
// kNormalContrast), then the distance of two such grids there.
using NormalisedGrid = std::array<double, kCellCount>;
NormalisedGrid NormalOver(const NormalGrid& raw, const CellMask& keep);
std::int64_t NormalisedDistance(const NormalisedGrid& a, const NormalisedGrid& b,
                                const CellMask& keep);
// NormalisedDistance(a, b, keep) when that is below `below`; else a value of at least `below`,
// found without adding up the cells that follow once the sum is known to reach it.
std::int64_t NormalisedDistanceBelow(const NormalisedGrid& a, const NormalisedGrid& b,
                                     const CellMask& keep, std::int64_t below);

// The record's cells turned upright, with the means taken out and the contrast scaled to
// kNormalContrast.
NormalGrid NormalGridOf(const CompactRecord& record, const TolerantView& facts);

// The record's raw cells, resampled to the kept part, turned upright and then by `transform`.
NormalGrid RawGridOf(const CompactRecord& record, const TolerantView& facts,
                     GridTransform transform);

// The grid moved by `transform`.
NormalGrid Transformed(const NormalGrid& grid, GridTransform transform);

// std::lround without the library call, which the tolerant test makes hundreds of times per
// grid: the whole part toward zero, then the rest (exact, as the value's low bits) decides.
// Values too large for that go to the library.
std::int64_t RoundHalfAway(double value);

// Sum of |a[k] - b[k]|, stopping early (with a value above limit) once past limit.
std::int64_t DistanceWithin(const NormalGrid& a, const NormalGrid& b, std::int64_t limit);

}  // namespace duovex
