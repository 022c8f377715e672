#pragma once
// The tolerant test of one view of a file against one view of another: features and means
// first, then the normal grids in the eight transforms, then the flags that say what was
// allowed for. The tolerant pass runs it on the candidates its index leaves; it has no side
// effects, so any number of threads may run it at once.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "compare/tolerant_print.h"
#include "core/compact_record.h"
#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

// How far apart (sum over the three) the features of a pair may lie.
inline constexpr std::int32_t kFeatureTolerance = 12;
// The normal grids of a pair may differ by Difference x 100 x this.
inline constexpr double kNormalLimitScale = 1.5;
// ... and by that times this when one of them is a completed view (see ViewsOf).
inline constexpr double kCompletedLimitScale = 3.0;
// Proportions within a tenth of each other match, as in the default aspect test.
inline constexpr double kRatioTolerance = 1.1;

// A brightness change moves each channel's mean by a share of itself; a different picture of
// the same layout usually moves them further, or the channels apart.
inline constexpr float kMeanShare = 0.12f;
inline constexpr float kMeanSlack = 6.0f;
// A brightness change scales the contrast with the means; a different picture changes it more.
inline constexpr float kContrastShare = 1.35f;

// Whether two views' channel means and contrasts lie close enough for the grids to be compared:
// each mean within kMeanShare of the higher one plus kMeanSlack, the higher contrast within
// kContrastShare of the lower (at least 1) plus 2.
// Inline: the pass's scan runs it on most entries it reads.
inline bool MeansMatch(const std::array<float, 3>& means_a, float contrast_a,
                       const std::array<float, 3>& means_b, float contrast_b) {
  for (int channel = 0; channel < 3; ++channel) {
    const float high = std::max(means_a[channel], means_b[channel]);
    if (std::fabs(means_a[channel] - means_b[channel]) > high * kMeanShare + kMeanSlack)
      return false;
  }
  const float low = std::max(std::min(contrast_a, contrast_b), 1.0f);
  return std::max(contrast_a, contrast_b) <= low * kContrastShare + 2.0f;
}

// Set in every non-zero answer of the test.
inline constexpr std::uint32_t kTolerantMatch = 1u << 8;

struct TolerantLimits {
  std::int64_t normal = 0;  // for the normal grids
  std::int64_t raw = 0;     // Difference x 100: the raw grids within it need no brightness flag
};
TolerantLimits TolerantLimitsOf(const Settings& settings);

// The EXIF orientation of a file: sets.orientations when it has one entry per file, else 1.
int OrientationOf(const WorkingSets& sets, std::int32_t file);

// The longer side over the shorter: a quarter turn keeps a file's place in the proportion order.
inline double LongOverShort(double ratio) { return ratio >= 1 ? ratio : 1 / ratio; }

// What the test needs of a completed view (not full) as the second side, for a caller that
// tests it many times: its raw grid upright, and the plan that rebands a whole picture's grid
// like it in its own frame.
struct CompletedSide {
  NormalGrid raw{};
  RebandPlan like;
};
CompletedSide CompletedSideOf(const CompactRecord& record, const TolerantView& facts);

// One view of a file prepared as the first side of the test: its facts and its normal grid in
// all eight transforms.
struct PreparedView {
  TolerantView facts;
  std::array<NormalGrid, 8> turned;
  std::array<CellMask, 8> masks;
  bool full = true;
  NormalGrid raw{};  // RawGridOf the view, upright
  // For each transform, the first transform whose mask is the same.
  std::array<std::uint8_t, 8> same_mask_as{};
  // Of a completed view (not full): the raw grid in each transform normalised over its mask,
  // as a pair with a whole view compares it, and the plans that reband a whole picture's grid
  // like it when its way into the compared frame keeps the sides (0) or swaps them (1).
  std::array<NormalisedGrid, 8> normalised;
  std::array<RebandPlan, 2> like;
};
void PrepareView(const CompactRecord& record, const TolerantView& facts, PreparedView& view);

// The flags for a pair (a prepared, b one view of another file), or 0. kept_b, if given, is
// CompletedSideOf(record_b, fb) of a completed view.
std::uint32_t MatchViews(const PreparedView& a, const TolerantView& fb,
                         const CompactRecord& record_b, const TolerantLimits& limits,
                         const CompletedSide* kept_b = nullptr);

}  // namespace duovex
