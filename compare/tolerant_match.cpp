#include "compare/tolerant_match.h"

#include <algorithm>
#include <cmath>

#include "compare/mean_index.h"
#include "core/tolerance.h"

namespace duovex {
namespace {

// A brightness change moves each channel's mean by a share of itself; a different picture of
// the same layout usually moves them further, or the channels apart.
constexpr float kMeanShare = 0.12f;
constexpr float kMeanSlack = 6.0f;
// A brightness change scales the contrast with the means; a different picture changes it more.
constexpr float kContrastShare = 1.35f;
// A kept part that moved by more than this (a fraction of the side) is a border cut.
constexpr float kBorderShift = 0.015f;

bool RatiosMatch(double a, double b) {
  const double quotient = a / b;
  return quotient <= kRatioTolerance && 1 / quotient <= kRatioTolerance;
}

bool MeansMatch(const TolerantFacts& a, const TolerantFacts& b) {
  for (int channel = 0; channel < 3; ++channel) {
    const float high = std::max(a.means[channel], b.means[channel]);
    if (std::fabs(a.means[channel] - b.means[channel]) > high * kMeanShare + kMeanSlack)
      return false;
  }
  const float low = std::max(std::min(a.contrast, b.contrast), 1.0f);
  return std::max(a.contrast, b.contrast) <= low * kContrastShare + 2.0f;
}

bool BorderCut(const TolerantFacts& a, const TolerantFacts& b) {
  for (int side = 0; side < 4; ++side) {
    if (std::fabs(a.crop[side] - b.crop[side]) > kBorderShift) return true;
  }
  return false;
}

// The raw grid of one side in the compared frame (b's upright frame; a is moved there by
// `transform`), rebanded like the other side when only the other side is a completed view.
NormalGrid CompletedLike(const FingerprintRecord& record, const TolerantFacts& facts,
                         GridTransform transform, const TolerantFacts& other,
                         GridTransform other_transform = GridTransform::kIdentity) {
  NormalGrid grid = RawGridOf(record, facts, transform);
  const bool completed = facts.kept_rows < 1 || facts.kept_columns < 1;
  const bool other_completed = other.kept_rows < 1 || other.kept_columns < 1;
  if (completed || !other_completed) return grid;
  // The other side's stored rows run along the compared frame's columns when its way there
  // swaps the sides.
  const bool swapped = SwapsSides(other.upright) != SwapsSides(other_transform);
  return swapped ? Reband(grid, other.kept_columns, other.kept_rows)
                 : Reband(grid, other.kept_rows, other.kept_columns);
}

}  // namespace

TolerantLimits TolerantLimitsOf(const Settings& settings) {
  const std::int64_t raw = std::int64_t{std::max(settings.Difference, 0)} * 100;
  return {.normal = static_cast<std::int64_t>(raw * kNormalLimitScale), .raw = raw};
}

int OrientationOf(const WorkingSets& sets, std::int32_t file) {
  return sets.orientations.size() == sets.files.size() ? sets.orientations[file] : 1;
}

void PrepareView(const FingerprintRecord& record, const TolerantFacts& facts, PreparedView& view) {
  view.facts = facts;
  const NormalGrid grid = NormalGridOf(record, facts);
  const CellMask mask = MaskOf(facts);
  view.full = IsFull(mask);
  for (std::size_t t = 0; t < kGridTransforms.size(); ++t) {
    view.turned[t] = Transformed(grid, kGridTransforms[t]);
    view.masks[t] = Transformed(mask, kGridTransforms[t]);
  }
}

std::uint32_t MatchViews(const PreparedView& a, const FingerprintRecord& record_a,
                         const TolerantFacts& fb, const FingerprintRecord& record_b,
                         const TolerantLimits& limits) {
  const std::int64_t limit = limits.normal;
  const std::int64_t raw_limit = limits.raw;
  // The pass's index finds exactly the files this lets through, so the pass equals the test of
  // every pair.
  if (PackedMeanDistance(a.facts.features, fb.features) > kFeatureTolerance) return 0;
  if (!MeansMatch(a.facts, fb)) return 0;
  const NormalGrid grid_b = NormalGridOf(record_b, fb);
  const CellMask mask_b = MaskOf(fb);
  const bool full = a.full && IsFull(mask_b);
  std::int64_t best = limit + 1;
  std::size_t best_t = 0;
  for (std::size_t t = 0; t < kGridTransforms.size(); ++t) {
    const double ratio_a = SwapsSides(kGridTransforms[t]) ? 1 / a.facts.ratio : a.facts.ratio;
    if (!RatiosMatch(ratio_a, fb.ratio)) continue;
    std::int64_t distance = 0;
    if (full) {
      distance = DistanceWithin(a.turned[t], grid_b, std::min(limit, best));
    } else {
      CellMask keep{};
      for (int k = 0; k < kCellCount; ++k) keep[k] = a.masks[t][k] & mask_b[k];
      // A completed view is resampled from bands that straddle the picture's edges; what that
      // smears is allowed for by a wider limit, scaled back to the common one here.
      distance = static_cast<std::int64_t>(
          CommonNormalDistance(
              CompletedLike(record_a, a.facts, kGridTransforms[t], fb),
              CompletedLike(record_b, fb, GridTransform::kIdentity, a.facts, kGridTransforms[t]),
              keep) /
          kCompletedLimitScale);
    }
    if (distance < best) {
      best = distance;
      best_t = t;
    }
  }
  if (best > limit) return 0;
  const GridTransform transform = kGridTransforms[best_t];
  std::uint32_t flags = kTolerantMatch;
  if (IsMirroring(transform)) flags |= kToleranceMirror;
  if (IsTurning(transform)) flags |= kToleranceRotation;
  if (a.facts.upright != GridTransform::kIdentity || fb.upright != GridTransform::kIdentity) {
    flags |= kToleranceOrientation;
  }
  if (BorderCut(a.facts, fb)) flags |= kToleranceBorder;
  const NormalGrid raw_a = RawGridOf(record_a, a.facts, transform);
  const NormalGrid raw_b = RawGridOf(record_b, fb, GridTransform::kIdentity);
  const std::int64_t raw =
      full ? DistanceWithin(raw_a, raw_b, raw_limit)
           : static_cast<std::int64_t>(MaskedDistance(raw_a, a.masks[best_t], raw_b, mask_b) /
                                       kCompletedLimitScale);
  if (raw > raw_limit) flags |= kToleranceBrightness;
  return flags;
}

}  // namespace duovex
