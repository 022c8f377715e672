#include "compare/tolerant_match.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "compare/mean_index.h"
#include "core/tolerance.h"

namespace duovex {
namespace {

// A kept part that moved by more than this (a fraction of the side) is a border cut.
constexpr float kBorderShift = 0.015f;

bool RatiosMatch(double a, double b) {
  const double quotient = a / b;
  return quotient <= kRatioTolerance && 1 / quotient <= kRatioTolerance;
}

bool BorderCut(const TolerantView& a, const TolerantView& b) {
  for (int side = 0; side < 4; ++side) {
    if (std::fabs(a.crop[side] - b.crop[side]) > kBorderShift) return true;
  }
  return false;
}

bool IsCompleted(const TolerantView& facts) {
  return facts.kept_rows < 1 || facts.kept_columns < 1;
}

// The plan that rebands a whole picture's grid like other, a completed view, in the compared
// frame: other's stored rows run along the frame's columns when its way there (its upright
// turn, then other_transform) swaps the sides.
RebandPlan PlanOfWay(const TolerantView& other, bool swapped) {
  return swapped ? PlanReband(other.kept_columns, other.kept_rows)
                 : PlanReband(other.kept_rows, other.kept_columns);
}

// The grid distance of a pair of which one view at least is completed, in each transform: both
// raw grids in the compared frame (b's upright frame; a is moved there by the transform), the
// whole picture's rebanded like the completed view, normalised over the cells both keep. Each
// side's raw grid is read from its record once, not once per transform, and a rebanding plan is
// made once per way it can fall.
class CompletedDistances {
 public:
  CompletedDistances(const PreparedView& a, const TolerantView& fb, const NormalGrid& raw_b,
                     bool b_full, const CompletedSide* kept_b)
      : a_(a),
        raw_b_(raw_b),
        b_full_(b_full),
        reband_a_(!IsCompleted(a.facts) && IsCompleted(fb)),
        reband_b_(!IsCompleted(fb) && IsCompleted(a.facts)) {
    if (!reband_a_) return;
    if (kept_b != nullptr) {
      plan_a_ = &kept_b->like;
    } else {
      own_plan_a_ = PlanOfWay(fb, SwapsSides(fb.upright));
      plan_a_ = &*own_plan_a_;
    }
  }

  // The distance in transform t when it is below `below`, else some value of at least that.
  std::int64_t In(std::size_t t, const CellMask& mask_b, std::int64_t below) {
    const GridTransform transform = kGridTransforms[t];
    // b's side depends on the transform only through the way a falls (when b is rebanded like
    // a) and through a's mask there.
    const int way = reband_b_ && SwapsSides(a_.facts.upright) != SwapsSides(transform) ? 1 : 0;
    const std::size_t mask = a_.same_mask_as[t];
    CellMask keep;  // every cell written below
    for (int k = 0; k < kCellCount; ++k) keep[k] = a_.masks[t][k] & mask_b[k];
    std::optional<NormalisedGrid>& side_b = normalised_b_[way][mask];
    if (!side_b) side_b = NormalOver(reband_b_ ? RebandedB(way) : raw_b_, keep);
    // A completed view against a whole one keeps the cells of its own mask: its side is the
    // one PrepareView normalised already.
    const bool prepared = !a_.full && b_full_;
    std::optional<NormalisedGrid> side_a;
    if (!prepared) {
      NormalGrid turned = Transformed(a_.raw, transform);
      if (reband_a_) turned = Reband(turned, *plan_a_);
      side_a = NormalOver(turned, keep);
    }
    // A completed view is resampled from bands that straddle the picture's edges; what that
    // smears is allowed for by a wider limit, scaled back to the common one here.
    // The scaled-back distance is below `below` exactly when the common one is below
    // kCompletedLimitScale times that.
    const auto common_below = static_cast<std::int64_t>(below * kCompletedLimitScale);
    return static_cast<std::int64_t>(NormalisedDistanceBelow(prepared ? a_.normalised[t] : *side_a,
                                                             *side_b, keep, common_below) /
                                     kCompletedLimitScale);
  }

 private:
  // b rebanded like a, whose way into the frame swaps the sides (1) or not (0).
  const NormalGrid& RebandedB(int way) {
    if (!rebanded_b_[way]) rebanded_b_[way] = Reband(raw_b_, a_.like[way]);
    return *rebanded_b_[way];
  }

  // Made on demand: most pairs need few of them, and each is kilobytes.
  const PreparedView& a_;
  const NormalGrid& raw_b_;
  bool b_full_ = false;
  bool reband_a_ = false;
  bool reband_b_ = false;
  const RebandPlan* plan_a_ = nullptr;  // how a's grid is rebanded like b, when it is
  std::optional<RebandPlan> own_plan_a_;
  std::array<std::optional<NormalGrid>, 2> rebanded_b_;
  std::array<std::array<std::optional<NormalisedGrid>, 8>, 2> normalised_b_;
};

}  // namespace

TolerantLimits TolerantLimitsOf(const Settings& settings) {
  const std::int64_t raw = std::int64_t{std::max(settings.Difference, 0)} * 100;
  return {.normal = static_cast<std::int64_t>(raw * kNormalLimitScale), .raw = raw};
}

int OrientationOf(const WorkingSets& sets, std::int32_t file) {
  return sets.orientations.size() == sets.files.size() ? sets.orientations[file] : 1;
}

void PrepareView(const CompactRecord& record, const TolerantView& facts, PreparedView& view) {
  view.facts = facts;
  const NormalGrid grid = NormalGridOf(record, facts);
  const CellMask mask = MaskOf(facts);
  view.full = IsFull(mask);
  for (std::size_t t = 0; t < kGridTransforms.size(); ++t) {
    view.turned[t] = Transformed(grid, kGridTransforms[t]);
    view.masks[t] = Transformed(mask, kGridTransforms[t]);
    std::size_t same = 0;
    while (view.masks[same] != view.masks[t]) ++same;
    view.same_mask_as[t] = static_cast<std::uint8_t>(same);
  }
  view.raw = RawGridOf(record, facts, GridTransform::kIdentity);
  if (view.full) return;
  for (std::size_t t = 0; t < kGridTransforms.size(); ++t)
    view.normalised[t] = NormalOver(Transformed(view.raw, kGridTransforms[t]), view.masks[t]);
  // The way into the compared frame swaps the sides when the view's upright turn and the
  // transform differ in that.
  for (const int way : {0, 1}) view.like[way] = PlanOfWay(facts, way == 1);
}

CompletedSide CompletedSideOf(const CompactRecord& record, const TolerantView& facts) {
  // As the second side the view stays in its own upright frame: its way there swaps the sides
  // as its upright turn does.
  return {.raw = RawGridOf(record, facts, GridTransform::kIdentity),
          .like = PlanOfWay(facts, SwapsSides(facts.upright))};
}

std::uint32_t MatchViews(const PreparedView& a, const TolerantView& fb,
                         const CompactRecord& record_b, const TolerantLimits& limits,
                         const CompletedSide* kept_b) {
  const std::int64_t limit = limits.normal;
  const std::int64_t raw_limit = limits.raw;
  // The pass's index finds exactly the files this lets through, so the pass equals the test of
  // every pair.
  if (PackedMeanDistance(a.facts.features, fb.features) > kFeatureTolerance) return 0;
  if (!MeansMatch(a.facts.means, a.facts.contrast, fb.means, fb.contrast)) return 0;
  const CellMask mask_b = MaskOf(fb);
  const bool full = a.full && IsFull(mask_b);
  NormalGrid grid_b{};
  if (full) grid_b = NormalGridOf(record_b, fb);
  std::optional<NormalGrid> raw_b_read;
  const auto raw_b = [&]() -> const NormalGrid& {
    if (kept_b != nullptr) return kept_b->raw;
    if (!raw_b_read) raw_b_read = RawGridOf(record_b, fb, GridTransform::kIdentity);
    return *raw_b_read;
  };
  std::optional<CompletedDistances> completed;
  if (!full) completed.emplace(a, fb, raw_b(), IsFull(mask_b), kept_b);
  std::int64_t best = limit + 1;
  std::size_t best_t = 0;
  for (std::size_t t = 0; t < kGridTransforms.size(); ++t) {
    const double ratio_a = SwapsSides(kGridTransforms[t]) ? 1 / a.facts.ratio : a.facts.ratio;
    if (!RatiosMatch(ratio_a, fb.ratio)) continue;
    const std::int64_t distance = full ? DistanceWithin(a.turned[t], grid_b, std::min(limit, best))
                                       : completed->In(t, mask_b, best);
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
  const NormalGrid raw_a = Transformed(a.raw, transform);
  const std::int64_t raw =
      full ? DistanceWithin(raw_a, raw_b(), raw_limit)
           : static_cast<std::int64_t>(MaskedDistance(raw_a, a.masks[best_t], raw_b(), mask_b) /
                                       kCompletedLimitScale);
  if (raw > raw_limit) flags |= kToleranceBrightness;
  return flags;
}

}  // namespace duovex
