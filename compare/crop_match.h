#pragma once
// The crop test of tolerant matching: whether one picture shows a part of the other that a cut
// of at most a tenth of each side leaves, in any of the eight flips and turns. The larger
// picture's grid is resampled over the window the cut would keep (each cell taken as even, so
// sub-cell offsets come from the cell means) and compared, means out and contrast scaled, with
// the smaller one's grid; a short search over the window's scale and offsets finds the window.
// It has no side effects, so any number of threads may run it at once.

#include <array>
#include <cstdint>

#include "compare/tolerant_match.h"
#include "compare/tolerant_print.h"
#include "core/fingerprint_record.h"

namespace duovex {

// The most a crop may take from each side, as a share of the side.
inline constexpr double kMostCropPerSide = 0.1;
// So the proportions of a pair may differ by this much either way.
inline constexpr double kCropRatioTolerance = 1 / (1 - 2 * kMostCropPerSide);
// A crop moves the channel means and the contrast further than a brightness change does.
inline constexpr float kCropMeanShare = 0.2f;
inline constexpr float kCropMeanSlack = 10.0f;
inline constexpr float kCropContrastShare = 1.6f;
// How far apart (sum over the three) the features (TolerantView::features) of a pair may lie:
// they look at the middle of the picture, which a crop moves a little.
inline constexpr std::int32_t kCropFeatureTolerance = 20;
// The resampled grid is smoothed where a window edge splits a cell; the grids of a pair may
// differ by the tolerant test's normal limit times this.
inline constexpr double kCropLimitScale = 2.5;

// Whether two views' channel means and contrasts lie close enough for the crop test: each mean
// within kCropMeanShare of the higher one plus kCropMeanSlack, the higher contrast within
// kCropContrastShare of the lower (at least 1) plus 2.
bool CropMeansMatch(const std::array<float, 3>& means_a, float contrast_a,
                    const std::array<float, 3>& means_b, float contrast_b);

// A grid as doubles, in the record's cell layout.
using CropGrid = std::array<double, kCellCount>;
// Per band along one axis and channel (band x 3 + channel).
using CropProfile = std::array<double, kGridBands * 3>;

// One file as the crop test sees it: its plain view (the kept part, turned upright) and what
// the test reads of it on either side of a pair.
struct CropSide {
  TolerantView facts;
  NormalGrid raw{};       // the kept part's cells, upright
  CropGrid normal{};      // raw with its channel means out and its contrast scaled
  CropProfile columns{};  // the column means of raw, normalised alike
  CropProfile rows{};     // the row means
};
// Needs a comparable record (positive sizes, cells in 0..255).
CropSide CropSideOf(const CompactRecord& record, int orientation);

// The flags for a pair (kTolerantMatch | kToleranceCrop and what else was allowed for), or 0.
std::uint32_t MatchCrop(const CropSide& a, const CropSide& b, const TolerantLimits& limits);

}  // namespace duovex
