/*
 * Finds pairs of pictures that match after a turn, a flip, a border cut or a change of brightness,
 * on one thread. FindTolerantPairsReference sorts the views of the comparable records by
 * proportion, gathers for a view the later ones near it in proportion and colour means, and hands
 * them in file order to MatchViewsAsFirstWritten. That test tries the grid transforms and keeps
 * the nearest, working through the grid steps when a view does not fill its grid: resample,
 * reband, normalise, measure. A pair enters the known set at its first match, so the scan order
 * fixes both the pair list and its flags.
 */
#include "tests/compare/reference_tolerant_search.h"

#include <algorithm>
#include <array>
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

// The stop check comes at positions 0, 256, 512 and so on; the candidates of the positions between
// are tested without one.
constexpr std::int32_t kPositionsPerPump = 256;

// Gives both orders of a pair one key: (7, 3) and (3, 7) both become 3 in the upper half and 7 in
// the lower.
std::uint64_t PairKey(std::int32_t a, std::int32_t b) {
  const auto low = static_cast<std::uint32_t>(std::min(a, b));
  const auto high = static_cast<std::uint32_t>(std::max(a, b));
  // The smaller index is widened before the shift, since shifting a 32-bit value by 32 is
  // undefined.
  return std::uint64_t{low} << 32 | high;
}

// The shift must be exceeded: crops of 0 and 0.02 on one side count as a cut, 0 and 0.01 do not.
constexpr float kBorderShift = 0.015f;

// Tests the quotient both ways, so the order of the arguments does not matter: 1.5 and 1.2 give
// 1.25 and 0.8, and the larger one decides.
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

// The grid steps of the completed views as first written, kept here so that the engine's
// faster forms of them are checked against an independent copy: every band matrix dense, every
// sum over all cells in order, the library's rounding.
using BandWeights = std::array<std::array<double, kGridBands>, kGridBands>;

// Row j holds the shares that output band j takes from the input bands when it is only `kept` of a
// band wide. With kept 0.8, band 1 spans 0.8 to 1.6 and takes 0.2 / 0.8 = 0.25 from band 0 and
// 0.75 from band 1. A kept of 1 gives the identity; above 1 the last bands would run past the grid
// and lose weight.
BandWeights WeightsOf(double kept) {
  BandWeights weights{};
  for (int j = 0; j < kGridBands; ++j) {
    const double low = kept * j;
    const double high = kept * (j + 1);
    for (int b = 0; b < kGridBands; ++b) {
      const double overlap = std::min<double>(high, b + 1) - std::max<double>(low, b);
      // Bands that do not meet give a negative overlap, which must stay out of the weights.
      if (overlap > 0) weights[j][b] = overlap / (high - low);
    }
  }
  return weights;
}

// Joins two resamplings in one matrix: the first squeezes the picture into the leading `kept` part
// of the bands and repeats its last band beyond, the second reads that part back over the whole
// grid. With kept 0.5, bordered band 0 is half of band 0 and half of band 1, and output bands 0
// and 1 both read bordered band 0, so both end as that mean.
BandWeights MatrixOfReband(double kept) {
  BandWeights bordered{};
  for (int b = 0; b < kGridBands; ++b) {
    const double low = std::min(b / kept, 1.0 * kGridBands);
    const double high = std::min((b + 1) / kept, 1.0 * kGridBands);
    // With kept 0.5, bands 5 to 9 start at 10 or beyond and are clipped to no width. They take the
    // last band whole, which also keeps the division below from dividing by zero.
    if (high <= low) {
      bordered[b][kGridBands - 1] = 1;
      continue;
    }
    for (int g = 0; g < kGridBands; ++g) {
      const double overlap = std::min<double>(high, g + 1) - std::max<double>(low, g);
      if (overlap > 0) bordered[b][g] = overlap / (high - low);
    }
  }
  const BandWeights completed = WeightsOf(kept);
  BandWeights out{};
  for (int j = 0; j < kGridBands; ++j) {
    for (int b = 0; b < kGridBands; ++b) {
      // The squeeze is applied first and the reading back second, so `completed` must stand on the
      // left of the product.
      for (int g = 0; g < kGridBands; ++g) out[j][g] += completed[j][b] * bordered[b][g];
    }
  }
  return out;
}

}  // namespace

// Applies the row matrix and then the column matrix, which equals one weighting over both
// directions. Cells lie by column, then row, then channel, hence the steps of 30 and 3. With both
// shares at 1 the grid comes back unchanged.
NormalGrid RebandAsFirstWritten(const NormalGrid& grid, double kept_rows, double kept_columns) {
  const BandWeights rows = MatrixOfReband(kept_rows);
  const BandWeights columns = MatrixOfReband(kept_columns);
  // The row pass stays in doubles so that rounding happens once, at the end; rounding here as well
  // could shift a cell by one.
  std::array<double, kCellCount> by_rows{};
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int g = 0; g < kGridBands; ++g) {
        for (int c = 0; c < 3; ++c)
          by_rows[i * 30 + j * 3 + c] += rows[j][g] * grid[i * 30 + g * 3 + c];
      }
    }
  }
  NormalGrid out{};
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int g = 0; g < kGridBands; ++g) sum += columns[i][g] * by_rows[g * 30 + j * 3 + c];
        out[i * 30 + j * 3 + c] = static_cast<std::int32_t>(std::llround(sum));
      }
    }
  }
  return out;
}

// Averages the record's cells over the kept part of the view, then turns the result. The kept
// shares belong to the record's stored rows and columns, so the resampling has to come before any
// turn.
NormalGrid RawGridAsFirstWritten(const CompactRecord& record, const TolerantView& facts,
                                 GridTransform transform) {
  std::array<double, kCellCount> cells{};
  // A share above 1 would reach past the last band, so it is held at 1, which takes the cells as
  // they are.
  const BandWeights rows = WeightsOf(std::min(facts.kept_rows, 1.0f));
  const BandWeights columns = WeightsOf(std::min(facts.kept_columns, 1.0f));
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int bi = 0; bi < kGridBands; ++bi) {
        for (int bj = 0; bj < kGridBands; ++bj) {
          const double weight = columns[i][bi] * rows[j][bj];
          if (weight == 0) continue;
          for (int channel = 0; channel < 3; ++channel)
            cells[i * 30 + j * 3 + channel] += weight * record.Cell(bi, bj, channel);
        }
      }
    }
  }
  NormalGrid grid{};
  for (int k = 0; k < kCellCount; ++k) grid[k] = static_cast<std::int32_t>(std::llround(cells[k]));
  // The view is first set upright and only then moved by the tried transform; turns and flips do
  // not commute, so the order matters.
  return Transformed(Transformed(grid, facts.upright), transform);
}

// Takes out each channel's mean and brings the contrast to a common scale, both measured over the
// kept cells only. One scale serves all three channels, so their contrast relative to each other
// survives. Cells outside the mask still get a value, and the distance step leaves them out by the
// same mask.
NormalisedGrid NormalOverAsFirstWritten(const NormalGrid& raw, const CellMask& keep) {
  std::array<double, 3> sums{};
  std::array<double, 3> counts{};
  for (int k = 0; k < kCellCount; ++k) {
    sums[k % 3] += keep[k] * raw[k];
    counts[k % 3] += keep[k];
  }
  std::array<double, 3> means{};
  // A channel with no kept cell gets mean 0 instead of a division by zero.
  for (int channel = 0; channel < 3; ++channel)
    means[channel] = counts[channel] > 0 ? sums[channel] / counts[channel] : 0;
  double deviation = 0;
  for (int k = 0; k < kCellCount; ++k) deviation += keep[k] * std::fabs(raw[k] - means[k % 3]);
  const double used = counts[0] + counts[1] + counts[2];
  // The mean deviation is held at 4 or more: a nearly flat picture with deviation 1 is scaled as
  // if it had 4, so its noise is not blown up into a pattern.
  const double scale = kNormalContrast / std::max<double>(used > 0 ? deviation / used : 0, 4.0);
  NormalisedGrid out{};
  for (int k = 0; k < kCellCount; ++k) out[k] = (raw[k] - means[k % 3]) * scale;
  return out;
}

// Scales the sum over the kept cells up to a whole grid, so that one limit serves masks of any
// size: a sum of 900 over 150 of the 300 values counts as 1800.
std::int64_t NormalisedDistanceAsFirstWritten(const NormalisedGrid& a, const NormalisedGrid& b,
                                              const CellMask& keep) {
  double sum = 0;
  std::int64_t used = 0;
  for (int k = 0; k < kCellCount; ++k) {
    sum += keep[k] * std::fabs(a[k] - b[k]);
    used += keep[k];
  }
  // With no cell kept there is nothing to compare, and a huge distance comes back in place of a
  // division by zero.
  return used == 0 ? INT64_MAX / 2 : std::llround(sum * kCellCount / static_cast<double>(used));
}

namespace {

// The raw grid of one side in the compared frame (b's upright frame; a is moved there by
// `transform`), rebanded like the other side when only the other side is a completed view.
NormalGrid CompletedLike(const CompactRecord& record, const TolerantView& facts,
                         GridTransform transform, const TolerantView& other,
                         GridTransform other_transform = GridTransform::kIdentity) {
  NormalGrid grid = RawGridAsFirstWritten(record, facts, transform);
  const bool completed = facts.kept_rows < 1 || facts.kept_columns < 1;
  const bool other_completed = other.kept_rows < 1 || other.kept_columns < 1;
  // With both sides completed, or neither, the grids go out as sampled.
  if (completed || !other_completed) return grid;
  // The other side's stored rows run along the compared frame's columns when its way there
  // swaps the sides.
  const bool swapped = SwapsSides(other.upright) != SwapsSides(other_transform);
  // When the sides are swapped, the other view's column share applies to this grid's rows. Two
  // swaps, one from the upright turn and one from the transform, cancel out.
  return swapped ? RebandAsFirstWritten(grid, other.kept_columns, other.kept_rows)
                 : RebandAsFirstWritten(grid, other.kept_rows, other.kept_columns);
}

}  // namespace

// Returns 0 for no match. A match carries kTolerantMatch beside its tolerance flags, so one that
// needed no tolerance still differs from 0. The cheap tests of means and contrast come first, then
// the transforms.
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
  // Two full masks let the grids prepared beforehand be compared directly; otherwise means and
  // contrast must be taken anew over the shared cells.
  const bool full = a.full && IsFull(mask_b);
  // Starting one above the limit lets a distance equal to the limit win, and leaves `best` above
  // it when no transform fits.
  std::int64_t best = limit + 1;
  std::size_t best_t = 0;
  for (std::size_t t = 0; t < kGridTransforms.size(); ++t) {
    // A transform that swaps the sides turns a ratio of 1.5 into 1 / 1.5.
    const double ratio_a = SwapsSides(kGridTransforms[t]) ? 1 / a.facts.ratio : a.facts.ratio;
    if (!RatiosMatch(ratio_a, fb.ratio)) continue;
    std::int64_t distance = 0;
    if (full) {
      // The bound shrinks to the best distance so far, as a transform no nearer than that cannot
      // win.
      distance = DistanceWithin(a.turned[t], grid_b, std::min(limit, best));
    } else {
      CellMask keep{};
      // Only cells covered by both views count, with a's mask already turned by this transform.
      for (int k = 0; k < kCellCount; ++k) keep[k] = a.masks[t][k] & mask_b[k];
      // A completed view is resampled from bands that straddle the picture's edges; what that
      // smears is allowed for by a wider limit, scaled back to the common one here.
      distance = static_cast<std::int64_t>(
          NormalisedDistanceAsFirstWritten(
              NormalOverAsFirstWritten(CompletedLike(record_a, a.facts, kGridTransforms[t], fb),
                                       keep),
              NormalOverAsFirstWritten(CompletedLike(record_b, fb, GridTransform::kIdentity,
                                                     a.facts, kGridTransforms[t]),
                                       keep),
              keep) /
          kCompletedLimitScale);
    }
    // The strict comparison gives a tie to the earlier transform, which settles the mirror and
    // rotation flags.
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
  // The winning transform is measured again on grids with their brightness left in. A raw distance
  // above its limit does not reject the pair; it marks it as matched only once brightness was
  // evened out.
  const NormalGrid raw_a = RawGridAsFirstWritten(record_a, a.facts, transform);
  const NormalGrid raw_b = RawGridAsFirstWritten(record_b, fb, GridTransform::kIdentity);
  const std::int64_t raw =
      full ? DistanceWithin(raw_a, raw_b, raw_limit)
           : static_cast<std::int64_t>(MaskedDistance(raw_a, a.masks[best_t], raw_b, mask_b) /
                                       kCompletedLimitScale);
  if (raw > raw_limit) flags |= kToleranceBrightness;
  return flags;
}

namespace {

// A view's place in the proportion order; `file` and `view` lead back to its facts in the table of
// views.
struct Entry {
  double long_over_short = 1;
  std::int32_t file = 0;
  std::int32_t view = 0;
};

}  // namespace

// Works in stages: collect views, sort them, index their means, scan, append. sets.pairs is
// written only after the scan, so a cancellation during it leaves the list as it was.
void FindTolerantPairsReference(Status& status, WorkingSets& sets, const Settings& settings) {
  const TolerantLimits limits = TolerantLimitsOf(settings);

  std::vector<std::vector<TolerantView>> views(sets.fingerprints.size());
  std::vector<Entry> order;
  for (std::size_t i = 0; i < sets.fingerprints.size(); ++i) {
    // A skipped file keeps an empty list, so `views` can still be indexed by file. The size check
    // matters below, where the tag is read from sets.files.
    if (!IsComparableRecord(sets.fingerprints[i]) || i >= sets.files.size()) continue;
    const auto file = static_cast<std::int32_t>(i);
    views[i] = ViewsOf(*sets.fingerprints[i], OrientationOf(sets, file));
    for (std::size_t v = 0; v < views[i].size(); ++v) {
      order.push_back({.long_over_short = LongOverShort(views[i][v].ratio),
                       .file = file,
                       .view = static_cast<std::int32_t>(v)});
    }
  }
  // File and view break ties, so no two entries compare equal and the order does not hang on how
  // std::sort treats equals.
  std::sort(order.begin(), order.end(), [](const Entry& x, const Entry& y) {
    if (x.long_over_short != y.long_over_short) return x.long_over_short < y.long_over_short;
    return x.file != y.file ? x.file < y.file : x.view < y.view;
  });
  const auto facts_of = [&](const Entry& entry) -> const TolerantView& {
    return views[entry.file][entry.view];
  };
  // Both lists run parallel to `order`, so the index speaks in positions, not in file numbers.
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
  // Pairs found by an earlier pass are neither tested again nor listed twice.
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
  // Only later positions are looked at, so two views meet once, from the one that stands first.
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
      // Each list must be sorted by position: this search skips everything up to q, and the loop
      // stops at the first entry past the window.
      auto k = std::upper_bound(
          begin, end, q, [](std::int32_t p, const MeanIndexEntry& e) { return p < e.position; });
      for (; k != end && k->position < window_end; ++k) {
        if (PackedMeanDistance(k->means, features[q]) <= kFeatureTolerance)
          candidates.push_back(k->position);
      }
    });
    if (candidates.empty()) continue;
    // File order decides the order of the results, and view order decides which view of a file may
    // match first and so set the flags.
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
      // Entered at once, so further views of either file are passed over, here and at later
      // positions.
      known.insert(PairKey(a, b));
      // A pair stores only the low byte of the flags.
      std::uint8_t tolerance = static_cast<std::uint8_t>(flags & 0xFF);
      // Nothing turned, flipped or cut: only the normal grids, brightness-proof, matched.
      if (tolerance == 0) tolerance = kToleranceBrightness;
      found.push_back({.position = q, .file = b, .flags = tolerance});
    }
  }
  // `first` is the file whose view came earlier in proportion order, which need not be the smaller
  // index.
  for (const Found& pair : found) {
    sets.pairs.push_back(
        {.first = order[pair.position].file, .second = pair.file, .tolerance = pair.flags});
  }
}

}  // namespace duovex
