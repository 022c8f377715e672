#include "compare/tolerant_print.h"

#include <algorithm>
#include <cmath>

namespace duovex {
namespace {

// A nearly uniform picture has almost no contrast to scale; below this its noise would be
// blown up into a pattern.
constexpr float kLeastContrast = 4.0f;
// A cut narrower than this (a share of the side) is no border to complete.
constexpr float kLeastBorder = 0.02f;

double KeptRatio(const CompactRecord& record, std::array<float, 4>& crop) {
  double width = record.Width;
  double height = record.Height;
  if (record.HasCropValues() && record.CropTop < record.CropBottom &&
      record.CropLeft < record.CropRight && record.CropTop >= 0 && record.CropBottom <= 1 &&
      record.CropLeft >= 0 && record.CropRight <= 1) {
    crop = {record.CropTop, record.CropBottom, record.CropLeft, record.CropRight};
    width *= record.CropRight - record.CropLeft;
    height *= record.CropBottom - record.CropTop;
  }
  return width / height;
}

// The weights of old band b in new band j when the first `kept` share of ten bands is spread
// over ten new bands, each old band taken as even.
using BandWeights = std::array<std::array<double, kGridBands>, kGridBands>;

// Needs kept above 0 and at most 1; the weights of each new band then add up to 1, so an even grid
// stays even. With kept = 0.8, new band 1 covers old bands 0.8 to 1.6: old band 0 gets 0.2 / 0.8 =
// 0.25 and old band 1 gets 0.6 / 0.8 = 0.75. With kept = 1 the result is the identity, so an axis
// without a cut passes through unchanged.
BandWeights WeightsOf(double kept) {
  BandWeights weights{};
  for (int j = 0; j < kGridBands; ++j) {
    const double low = kept * j;  // in old bands
    const double high = kept * (j + 1);
    for (int b = 0; b < kGridBands; ++b) {
      const double overlap = std::min<double>(high, b + 1) - std::max<double>(low, b);
      if (overlap > 0) weights[j][b] = overlap / (high - low);
    }
  }
  return weights;
}

// The cells of the kept part, as doubles in the record's layout.
std::array<double, kCellCount> KeptCells(const CompactRecord& record, const TolerantView& facts) {
  std::array<double, kCellCount> cells;  // every cell written below
  if (facts.kept_rows >= 1 && facts.kept_columns >= 1) {
    for (int k = 0; k < kCellCount; ++k) cells[k] = record.Cells[k];
    return cells;
  }
  cells.fill(0);
  const BandWeights rows = WeightsOf(facts.kept_rows);
  const BandWeights columns = WeightsOf(facts.kept_columns);
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int bi = 0; bi < kGridBands; ++bi) {
        if (columns[i][bi] == 0) continue;
        for (int bj = 0; bj < kGridBands; ++bj) {
          const double weight = columns[i][bi] * rows[j][bj];
          if (weight == 0) continue;
          for (int channel = 0; channel < 3; ++channel) {
            cells[i * 30 + j * 3 + channel] += weight * record.Cell(bi, bj, channel);
          }
        }
      }
    }
  }
  return cells;
}

TolerantView Complete(const CompactRecord& record, const TolerantView& facts);

// Per axis: the bands a bordered copy's grid would have over a picture that fills the first
// `kept` share of its ten bands (each band of the picture taken as even), then those bands
// completed as WeightsOf does.
RebandMatrix MatrixOfReband(double kept) {
  RebandMatrix bordered{};
  for (int b = 0; b < kGridBands; ++b) {
    const double low = std::min(b / kept, 1.0 * kGridBands);
    const double high = std::min((b + 1) / kept, 1.0 * kGridBands);
    if (high <= low) {
      bordered[b][kGridBands - 1] = 1;  // only border: dropped by the mask anyway
      continue;
    }
    for (int g = 0; g < kGridBands; ++g) {
      const double overlap = std::min<double>(high, g + 1) - std::max<double>(low, g);
      if (overlap > 0) bordered[b][g] = overlap / (high - low);
    }
  }
  const BandWeights completed = WeightsOf(kept);
  RebandMatrix out{};
  for (int j = 0; j < kGridBands; ++j) {
    for (int b = 0; b < kGridBands; ++b) {
      for (int g = 0; g < kGridBands; ++g) out[j][g] += completed[j][b] * bordered[b][g];
    }
  }
  return out;
}

// Below this, a double's whole part fits an int32 with room to spare.
constexpr double kSmallMagnitude = 1073741824.0;  // 2^30

RebandTaps TapsOf(const RebandMatrix& matrix) {
  RebandTaps taps;
  for (int j = 0; j < kGridBands; ++j) {
    int count = 0;
    for (int g = 0; g < kGridBands; ++g) {
      if (matrix[j][g] == 0) continue;
      taps.weight[j][count] = matrix[j][g];
      taps.band[j][count] = static_cast<std::uint8_t>(g);
      ++count;
    }
    taps.count[j] = static_cast<std::uint8_t>(count);
  }
  return taps;
}

}  // namespace

RebandPlan PlanReband(double kept_rows, double kept_columns) {
  return {.rows = TapsOf(MatrixOfReband(kept_rows)),
          .columns = TapsOf(MatrixOfReband(kept_columns))};
}

std::int64_t RoundHalfAway(double value) {
  constexpr double kExactBelow = 4611686018427387904.0;  // 2^62
  if (!(std::fabs(value) < kExactBelow)) return std::llround(value);
  const auto whole = static_cast<std::int64_t>(value);
  const double rest = value - static_cast<double>(whole);
  // Without branches: a half is as likely as not, and a mispredicted branch costs more than
  // the library call.
  return whole + static_cast<std::int64_t>(rest >= 0.5) - static_cast<std::int64_t>(rest <= -0.5);
}
NormalGrid Reband(const NormalGrid& grid, const RebandPlan& plan) {
  // Each sum starts at zero and adds the non-zero weights' terms in ascending order of the old
  // band, as a sum over the whole row that skips zero weights does.
  const RebandTaps& rows = plan.rows;
  const RebandTaps& columns = plan.columns;
  std::array<double, kCellCount> by_rows;  // every cell written below
  for (int i = 0; i < kGridBands; ++i) {
    const std::int32_t* column = &grid[i * 30];
    for (int j = 0; j < kGridBands; ++j) {
      double sums[3] = {0, 0, 0};
      for (int t = 0; t < rows.count[j]; ++t) {
        const double weight = rows.weight[j][t];
        const std::int32_t* cell = column + rows.band[j][t] * 3;
        for (int c = 0; c < 3; ++c) sums[c] += weight * cell[c];
      }
      for (int c = 0; c < 3; ++c) by_rows[i * 30 + j * 3 + c] = sums[c];
    }
  }
  NormalGrid out;  // every cell written below
  for (int i = 0; i < kGridBands; ++i) {
    std::array<double, 30> sums{};
    for (int t = 0; t < columns.count[i]; ++t) {
      const double weight = columns.weight[i][t];
      const double* column = &by_rows[columns.band[i][t] * 30];
      for (int k = 0; k < 30; ++k) sums[k] += weight * column[k];
    }
    // The sums are weighted means of the grid's values (each band's weights add up to one),
    // so they nearly always lie well inside 32 bits, where rounding needs no library call and
    // runs in vector lanes; the values are those RoundHalfAway gives.
    bool small = true;
    for (int k = 0; k < 30; ++k) small &= std::fabs(sums[k]) < kSmallMagnitude;
    if (!small) {
      for (int k = 0; k < 30; ++k)
        out[i * 30 + k] = static_cast<std::int32_t>(RoundHalfAway(sums[k]));
      continue;
    }
    for (int k = 0; k < 30; ++k) {
      const auto whole = static_cast<std::int32_t>(sums[k]);
      const double rest = sums[k] - whole;
      out[i * 30 + k] =
          whole + static_cast<std::int32_t>(rest >= 0.5) - static_cast<std::int32_t>(rest <= -0.5);
    }
  }
  return out;
}

NormalGrid Reband(const NormalGrid& grid, double kept_rows, double kept_columns) {
  return Reband(grid, PlanReband(kept_rows, kept_columns));
}

std::vector<TolerantView> ViewsOf(const CompactRecord& record, int orientation) {
  std::vector<TolerantView> views{FactsOf(record, orientation)};
  const TolerantView& plain = views.front();
  const bool top_only = plain.crop[0] > kLeastBorder && plain.crop[1] >= 1;
  const bool left_only = plain.crop[2] > kLeastBorder && plain.crop[3] >= 1;
  if (top_only || left_only) views.push_back(Complete(record, plain));
  return views;
}

TolerantView FactsOf(const CompactRecord& record, int orientation) {
  TolerantView facts;
  facts.upright = TransformOfOrientation(orientation);
  facts.ratio = KeptRatio(record, facts.crop);
  if (SwapsSides(facts.upright)) facts.ratio = 1 / facts.ratio;
  Describe(record, facts);
  return facts;
}

namespace {

TolerantView Complete(const CompactRecord& record, const TolerantView& plain) {
  TolerantView facts = plain;
  auto& [top, bottom, left, right] = facts.crop;
  if (top > kLeastBorder && bottom >= 1 && top < 0.45f) {
    facts.kept_rows = (1 - 2 * top) / (1 - top);
    bottom = 1 - top;
  }
  if (left > kLeastBorder && right >= 1 && left < 0.45f) {
    facts.kept_columns = (1 - 2 * left) / (1 - left);
    right = 1 - left;
  }
  double ratio = static_cast<double>(record.Width) * (right - left) /
                 (static_cast<double>(record.Height) * (bottom - top));
  facts.ratio = SwapsSides(facts.upright) ? 1 / ratio : ratio;
  Describe(record, facts);
  return facts;
}

}  // namespace

CellMask MaskOf(const TolerantView& facts) {
  CellMask mask{};
  mask.fill(1);
  const bool last_row = facts.kept_rows < 1;
  const bool last_column = facts.kept_columns < 1;
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      const bool dropped =
          (last_row && row == kGridBands - 1) || (last_column && column == kGridBands - 1);
      if (!dropped) continue;
      for (int channel = 0; channel < 3; ++channel) mask[column * 30 + row * 3 + channel] = 0;
    }
  }
  return Transformed(mask, facts.upright);
}

bool IsFull(const CellMask& mask) {
  return std::all_of(mask.begin(), mask.end(), [](std::int32_t m) { return m != 0; });
}

NormalisedGrid NormalOver(const NormalGrid& raw, const CellMask& keep) {
  // The sums and counts are of whole numbers far below 2^53, which doubles add exactly in any
  // order; the deviation is added cell by cell in order, skipping the cells keep drops (whose
  // terms are zeros).
  std::array<std::int64_t, 3> sums{};
  std::array<std::int64_t, 3> counts{};
  for (int k = 0; k < kCellCount; k += 3) {
    for (int channel = 0; channel < 3; ++channel) {
      sums[channel] += std::int64_t{keep[k + channel]} * raw[k + channel];
      counts[channel] += keep[k + channel];
    }
  }
  std::array<double, 3> means{};
  for (int channel = 0; channel < 3; ++channel) {
    means[channel] = counts[channel] > 0
                         ? static_cast<double>(sums[channel]) / static_cast<double>(counts[channel])
                         : 0;
  }
  double deviation = 0;
  for (int k = 0; k < kCellCount; k += 3) {
    for (int channel = 0; channel < 3; ++channel) {
      if (keep[k + channel] != 0) deviation += std::fabs(raw[k + channel] - means[channel]);
    }
  }
  const auto used = static_cast<double>(counts[0] + counts[1] + counts[2]);
  const double scale =
      kNormalContrast / std::max<double>(used > 0 ? deviation / used : 0, kLeastContrast);
  NormalisedGrid out;  // every cell written below
  for (int k = 0; k < kCellCount; k += 3) {
    for (int channel = 0; channel < 3; ++channel)
      out[k + channel] = (raw[k + channel] - means[channel]) * scale;
  }
  return out;
}

// Only cells both masks keep count, and the sum is scaled up to the full 300 so that one limit
// suits any mask: 540 over 270 common cells gives 600. The masks must hold just 0 and 1, as they
// are combined bitwise and multiplied in. Without a common cell the result is too large for any
// ordinary limit, yet leaves room for adding to it.
std::int64_t MaskedDistance(const NormalGrid& a, const CellMask& mask_a, const NormalGrid& b,
                            const CellMask& mask_b) {
  std::int64_t sum = 0;
  std::int64_t used = 0;
  for (int k = 0; k < kCellCount; ++k) {
    const std::int32_t keep = mask_a[k] & mask_b[k];
    const std::int32_t d = a[k] - b[k];
    sum += keep * (d < 0 ? -d : d);
    used += keep;
  }
  return used == 0 ? INT64_MAX / 2 : sum * kCellCount / used;
}

std::int64_t CommonNormalDistance(const NormalGrid& raw_a, const NormalGrid& raw_b,
                                  const CellMask& keep) {
  return NormalisedDistance(NormalOver(raw_a, keep), NormalOver(raw_b, keep), keep);
}

std::int64_t NormalisedDistance(const NormalisedGrid& a, const NormalisedGrid& b,
                                const CellMask& keep) {
  return NormalisedDistanceBelow(a, b, keep, INT64_MAX);
}

std::int64_t NormalisedDistanceBelow(const NormalisedGrid& a, const NormalisedGrid& b,
                                     const CellMask& keep, std::int64_t below) {
  std::int64_t used = 0;
  for (int k = 0; k < kCellCount; ++k) used += keep[k];
  if (used == 0) return INT64_MAX / 2;
  const auto cells_used = static_cast<double>(used);
  // The cells keep drops add zeros, which change no sum. The scaled sum only grows as cells
  // are added, so once a part of it rounds to `below` or more the whole does too.
  const double enough = static_cast<double>(below) - 0.5;
  double sum = 0;
  for (int start = 0; start < kCellCount; start += 30) {
    for (int k = start; k < start + 30; ++k) {
      if (keep[k] != 0) sum += std::fabs(a[k] - b[k]);
    }
    if (sum * kCellCount / cells_used >= enough) break;
  }
  return std::llround(sum * kCellCount / cells_used);
}

void Describe(const CompactRecord& record, TolerantView& facts) {
  facts.features = 0;
  const std::array<double, kCellCount> cells = KeptCells(record, facts);
  // The mask before turning upright: the layout the cells are in here.
  TolerantView unturned = facts;
  unturned.upright = GridTransform::kIdentity;
  const CellMask mask = MaskOf(unturned);
  std::array<double, 3> sums{};
  std::array<double, 3> counts{};
  for (int k = 0; k < kCellCount; ++k) {
    sums[k % 3] += mask[k] * cells[k];
    counts[k % 3] += mask[k];
  }
  for (int channel = 0; channel < 3; ++channel)
    facts.means[channel] = static_cast<float>(sums[channel] / counts[channel]);
  double deviation = 0;
  for (int k = 0; k < kCellCount; ++k)
    deviation += mask[k] * std::fabs(cells[k] - facts.means[k % 3]);
  facts.contrast = static_cast<float>(deviation / (counts[0] + counts[1] + counts[2]));

  // The features look only at the inner 8 x 8 cells, which every view of a file keeps: the
  // middle 6 x 6 against the inner 8 x 8, in units of the inner cells' contrast.
  const auto inside = [](int column, int row, int from, int to) {
    return column >= from && column < to && row >= from && row < to;
  };
  std::array<double, 3> inner{};
  std::array<double, 3> middle{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      for (int channel = 0; channel < 3; ++channel) {
        const double cell = cells[column * 30 + row * 3 + channel];
        if (inside(column, row, 1, 9)) inner[channel] += cell / 64;
        if (inside(column, row, 2, 8)) middle[channel] += cell / 36;
      }
    }
  }
  double inner_contrast = 0;
  for (int column = 1; column < 9; ++column) {
    for (int row = 1; row < 9; ++row) {
      for (int channel = 0; channel < 3; ++channel) {
        inner_contrast += std::fabs(cells[column * 30 + row * 3 + channel] - inner[channel]) / 192;
      }
    }
  }
  const double scale = kNormalContrast / 2.0 / std::max<double>(inner_contrast, kLeastContrast);
  for (int channel = 0; channel < 3; ++channel) {
    const double shift = (middle[channel] - inner[channel]) * scale;
    const int value = std::clamp(128 + static_cast<int>(std::lround(shift)), 0, 255);
    facts.features |= static_cast<std::uint32_t>(value) << (8 * channel);
  }
}

NormalGrid NormalGridOf(const CompactRecord& record, const TolerantView& facts) {
  const double scale = kNormalContrast / std::max(facts.contrast, kLeastContrast);
  const std::array<double, kCellCount> cells = KeptCells(record, facts);
  NormalGrid flat{};
  for (int k = 0; k < kCellCount; ++k) {
    flat[k] = static_cast<std::int32_t>(RoundHalfAway((cells[k] - facts.means[k % 3]) * scale));
  }
  return Transformed(flat, facts.upright);
}

NormalGrid RawGridOf(const CompactRecord& record, const TolerantView& facts,
                     GridTransform transform) {
  // A view of the whole picture keeps the record's cells, whole numbers that rounding keeps.
  if (facts.kept_rows >= 1 && facts.kept_columns >= 1) {
    NormalGrid whole;
    for (int k = 0; k < kCellCount; ++k) whole[k] = record.Cells[k];
    return Transformed(Transformed(whole, facts.upright), transform);
  }
  const std::array<double, kCellCount> cells = KeptCells(record, facts);
  NormalGrid grid{};
  for (int k = 0; k < kCellCount; ++k) grid[k] = static_cast<std::int32_t>(RoundHalfAway(cells[k]));
  return Transformed(Transformed(grid, facts.upright), transform);
}

NormalGrid Transformed(const NormalGrid& grid, GridTransform transform) {
  if (transform == GridTransform::kIdentity) return grid;
  const CellMap& map = MapOf(transform);
  NormalGrid out;  // every cell written below
  for (int k = 0; k < kCellCount; ++k) out[k] = grid[map[k]];
  return out;
}

// Exact only when the result is at most limit; beyond that it is the sum so far, good for
// rejecting but not for ranking. With limit 500 and blocks that add 300 each, it returns 600 after
// the second of five blocks.
std::int64_t DistanceWithin(const NormalGrid& a, const NormalGrid& b, std::int64_t limit) {
  // Must divide kCellCount, or the last block would read past the grids.
  constexpr int kBlock = 60;
  std::int64_t sum = 0;
  for (int start = 0; start < kCellCount; start += kBlock) {
    std::int32_t part = 0;
    for (int k = start; k < start + kBlock; ++k) {
      const std::int32_t d = a[k] - b[k];
      part += d < 0 ? -d : d;
    }
    sum += part;
    if (sum > limit) return sum;
  }
  return sum;
}

}  // namespace duovex
