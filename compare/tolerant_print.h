#pragma once
// What tolerant matching compares of a file: its grid turned upright by the EXIF orientation,
// with each channel's mean taken out and the contrast scaled to one measure, so that a
// brighter or darker copy gives nearly the same numbers; and the proportions of the part that
// border cutting kept, so that a bordered copy has the proportions of the picture inside.

#include <array>
#include <cstdint>

#include "compare/grid_transform.h"
#include "core/fingerprint_record.h"

namespace duovex {

// The scaled grid's mean absolute deviation from the channel means.
inline constexpr int kNormalContrast = 64;

using NormalGrid = std::array<std::int32_t, kCellCount>;

struct TolerantFacts {
  double ratio = 1;                      // width / height of the kept part, upright
  std::array<float, 3> means{};          // of the cells, per channel
  float contrast = 0;                    // mean absolute deviation of the cells from their means
  std::array<float, 4> crop{0, 1, 0, 1}; // top, bottom, left, right; the whole picture without crop values
  GridTransform upright = GridTransform::kIdentity;
  // Three numbers that neither brightness nor any flip or turn changes: per channel, the mean
  // of the normal grid over the middle 6 x 6 cells, moved to 0..255.
  std::uint32_t features = 0;
};

// Needs a comparable record (positive sizes, cells in 0..255).
TolerantFacts FactsOf(const FingerprintRecord& record, int orientation);

// The record's cells turned upright, with the means taken out and the contrast scaled to
// kNormalContrast.
NormalGrid NormalGridOf(const FingerprintRecord& record, const TolerantFacts& facts);

// The record's raw cells turned upright and then by `transform`.
NormalGrid RawGridOf(const FingerprintRecord& record, GridTransform upright, GridTransform transform);

// The grid moved by `transform`.
NormalGrid Transformed(const NormalGrid& grid, GridTransform transform);

// Sum of |a[k] - b[k]|, stopping early (with a value above limit) once past limit.
std::int64_t DistanceWithin(const NormalGrid& a, const NormalGrid& b, std::int64_t limit);

}  // namespace duovex
