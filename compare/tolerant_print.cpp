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
  std::array<double, kCellCount> cells{};
  if (facts.kept_rows >= 1 && facts.kept_columns >= 1) {
    for (int k = 0; k < kCellCount; ++k) cells[k] = record.Cells[k];
    return cells;
  }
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

}  // namespace

RebandPlan PlanReband(double kept_rows, double kept_columns) {
  return {.rows = MatrixOfReband(kept_rows), .columns = MatrixOfReband(kept_columns)};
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
  const RebandMatrix& rows = plan.rows;
  const RebandMatrix& columns = plan.columns;
  std::array<double, kCellCount> by_rows{};
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int g = 0; g < kGridBands; ++g) {
        if (rows[j][g] == 0) continue;
        for (int c = 0; c < 3; ++c)
          by_rows[i * 30 + j * 3 + c] += rows[j][g] * grid[i * 30 + g * 3 + c];
      }
    }
  }
  NormalGrid out;  // every cell written below
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        // A zero weight adds a zero, which changes no sum (the sign of a zero sum aside, which
        // rounding drops).
        for (int g = 0; g < kGridBands; ++g) {
          if (columns[i][g] != 0) sum += columns[i][g] * by_rows[g * 30 + j * 3 + c];
        }
        out[i * 30 + j * 3 + c] = static_cast<std::int32_t>(RoundHalfAway(sum));
      }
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
  std::array<double, 3> sums{};
  std::array<double, 3> counts{};
  for (int k = 0; k < kCellCount; ++k) {
    sums[k % 3] += keep[k] * raw[k];
    counts[k % 3] += keep[k];
  }
  std::array<double, 3> means{};
  for (int channel = 0; channel < 3; ++channel)
    means[channel] = counts[channel] > 0 ? sums[channel] / counts[channel] : 0;
  double deviation = 0;
  for (int k = 0; k < kCellCount; ++k) deviation += keep[k] * std::fabs(raw[k] - means[k % 3]);
  const double used = counts[0] + counts[1] + counts[2];
  const double scale =
      kNormalContrast / std::max<double>(used > 0 ? deviation / used : 0, kLeastContrast);
  NormalisedGrid out;  // every cell written below
  for (int k = 0; k < kCellCount; ++k) out[k] = (raw[k] - means[k % 3]) * scale;
  return out;
}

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
  double sum = 0;
  std::int64_t used = 0;
  for (int k = 0; k < kCellCount; ++k) {
    sum += keep[k] * std::fabs(a[k] - b[k]);
    used += keep[k];
  }
  return used == 0 ? INT64_MAX / 2 : std::llround(sum * kCellCount / static_cast<double>(used));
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

std::int64_t DistanceWithin(const NormalGrid& a, const NormalGrid& b, std::int64_t limit) {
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
