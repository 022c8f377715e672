#include "tests/compare/reference_tolerant_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/mean_index.h"
#include "compare/tolerant_match.h"
#include "compare/tolerant_print.h"
#include "core/tolerance.h"

namespace duovex {
namespace {

constexpr std::int32_t kPositionsPerPump = 256;

std::uint64_t PairKey(std::int32_t a, std::int32_t b) {
  const auto low = static_cast<std::uint32_t>(std::min(a, b));
  const auto high = static_cast<std::uint32_t>(std::max(a, b));
  return std::uint64_t{low} << 32 | high;
}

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

// The raw grid of one side in the compared frame (b's upright frame; a is moved there by
// `transform`), rebanded like the other side when only the other side is a completed view.
NormalGrid CompletedLike(const CompactRecord& record, const TolerantView& facts,
                         GridTransform transform, const TolerantView& other,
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

std::uint32_t MatchViewsAsFirstWritten(const PreparedView& a, const CompactRecord& record_a,
                                       const TolerantView& fb, const CompactRecord& record_b,
                                       const TolerantLimits& limits) {
  const std::int64_t limit = limits.normal;
  const std::int64_t raw_limit = limits.raw;
  // The pass's index finds exactly the files this lets through, so the pass equals the test of
  // every pair.
  if (PackedMeanDistance(a.facts.features, fb.features) > kFeatureTolerance) return 0;
  if (!MeansMatch(a.facts.means, a.facts.contrast, fb.means, fb.contrast)) return 0;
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

namespace {

struct Entry {
  double long_over_short = 1;
  std::int32_t file = 0;
  std::int32_t view = 0;
};

}  // namespace

void FindTolerantPairsReference(Status& status, WorkingSets& sets, const Settings& settings) {
  const TolerantLimits limits = TolerantLimitsOf(settings);

  std::vector<std::vector<TolerantView>> views(sets.fingerprints.size());
  std::vector<Entry> order;
  for (std::size_t i = 0; i < sets.fingerprints.size(); ++i) {
    if (!IsComparableRecord(sets.fingerprints[i]) || i >= sets.files.size()) continue;
    const auto file = static_cast<std::int32_t>(i);
    views[i] = ViewsOf(*sets.fingerprints[i], OrientationOf(sets, file));
    for (std::size_t v = 0; v < views[i].size(); ++v) {
      order.push_back({.long_over_short = LongOverShort(views[i][v].ratio),
                       .file = file,
                       .view = static_cast<std::int32_t>(v)});
    }
  }
  std::sort(order.begin(), order.end(), [](const Entry& x, const Entry& y) {
    if (x.long_over_short != y.long_over_short) return x.long_over_short < y.long_over_short;
    return x.file != y.file ? x.file < y.file : x.view < y.view;
  });
  const auto facts_of = [&](const Entry& entry) -> const TolerantView& {
    return views[entry.file][entry.view];
  };
  HugeVector<std::uint32_t> features(order.size());
  std::vector<bool> scanned(order.size());
  for (std::size_t q = 0; q < order.size(); ++q) {
    features[q] = facts_of(order[q]).features;
    scanned[q] = sets.files[order[q].file].Tag() == kTagScanned;
  }
  const MeanIndex index(features, scanned, kFeatureTolerance);
  const std::vector<std::int32_t>& offsets = index.offsets();
  const HugeVector<MeanIndexEntry>& entries = index.entries();

  std::unordered_set<std::uint64_t> known;
  for (const PairEntry& pair : sets.pairs) known.insert(PairKey(pair.first, pair.second));

  struct Found {
    std::int32_t position;
    std::int32_t file;
    std::uint8_t flags;
  };
  std::vector<Found> found;
  std::vector<std::int32_t> candidates;
  PreparedView current;
  const auto positions = static_cast<std::int32_t>(order.size());
  for (std::int32_t q = 0; q < positions; ++q) {
    if (q % kPositionsPerPump == 0) {
      status.ThrowIfCancelled();
      status.ProcessMessages();
    }
    // A hair wider than the test's own limit, so that rounding never drops a pair it accepts.
    const double bound = order[q].long_over_short * kRatioTolerance * (1 + 1e-9);
    const auto window_end =
        static_cast<std::int32_t>(std::partition_point(order.begin() + q + 1, order.end(),
                                                       [bound](const Entry& entry) {
                                                         return entry.long_over_short <= bound;
                                                       }) -
                                  order.begin());
    if (window_end == q + 1) continue;
    candidates.clear();
    index.ForEachNearList(features[q], !scanned[q], [&](std::int32_t list) {
      const auto begin = entries.begin() + offsets[list];
      const auto end = entries.begin() + offsets[list + 1];
      auto k = std::upper_bound(
          begin, end, q, [](std::int32_t p, const MeanIndexEntry& e) { return p < e.position; });
      for (; k != end && k->position < window_end; ++k) {
        if (PackedMeanDistance(k->means, features[q]) <= kFeatureTolerance)
          candidates.push_back(k->position);
      }
    });
    if (candidates.empty()) continue;
    std::sort(candidates.begin(), candidates.end(), [&](std::int32_t x, std::int32_t y) {
      return order[x].file != order[y].file ? order[x].file < order[y].file
                                            : order[x].view < order[y].view;
    });
    const std::int32_t a = order[q].file;
    const CompactRecord& ra = *sets.fingerprints[a];
    PrepareView(ra, facts_of(order[q]), current);
    for (const std::int32_t position : candidates) {
      const std::int32_t b = order[position].file;
      // Another view of the same file, or a pair one view of each has already matched.
      if (b == a || known.contains(PairKey(a, b))) continue;
      const std::uint32_t flags = MatchViewsAsFirstWritten(current, ra, facts_of(order[position]),
                                                           *sets.fingerprints[b], limits);
      if (flags == 0) continue;
      known.insert(PairKey(a, b));
      std::uint8_t tolerance = static_cast<std::uint8_t>(flags & 0xFF);
      // Nothing turned, flipped or cut: only the normal grids, brightness-proof, matched.
      if (tolerance == 0) tolerance = kToleranceBrightness;
      found.push_back({.position = q, .file = b, .flags = tolerance});
    }
  }
  for (const Found& pair : found) {
    sets.pairs.push_back(
        {.first = order[pair.position].file, .second = pair.file, .tolerance = pair.flags});
  }
}

}  // namespace duovex
