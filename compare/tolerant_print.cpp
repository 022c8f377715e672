#include "compare/tolerant_print.h"

#include <algorithm>
#include <cmath>

namespace duovex {
namespace {

// A nearly uniform picture has almost no contrast to scale; below this its noise would be
// blown up into a pattern.
constexpr float kLeastContrast = 4.0f;

double KeptRatio(const FingerprintRecord& record, std::array<float, 4>& crop) {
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

}  // namespace

TolerantFacts FactsOf(const FingerprintRecord& record, int orientation) {
  TolerantFacts facts;
  facts.upright = TransformOfOrientation(orientation);
  facts.ratio = KeptRatio(record, facts.crop);
  if (SwapsSides(facts.upright)) facts.ratio = 1 / facts.ratio;
  std::array<double, 3> sums{};
  for (int k = 0; k < kCellCount; ++k) sums[k % 3] += record.Cells[k];
  for (int channel = 0; channel < 3; ++channel) facts.means[channel] = static_cast<float>(sums[channel] / 100);
  double deviation = 0;
  for (int k = 0; k < kCellCount; ++k) deviation += std::fabs(record.Cells[k] - facts.means[k % 3]);
  facts.contrast = static_cast<float>(deviation / kCellCount);

  const NormalGrid grid = NormalGridOf(record, facts);
  std::array<std::int32_t, 3> middle{};
  for (int column = 2; column < 8; ++column) {
    for (int row = 2; row < 8; ++row) {
      for (int channel = 0; channel < 3; ++channel) middle[channel] += grid[column * 30 + row * 3 + channel];
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    // 36 cells, halved: the middle's mean lies within about +-2 contrasts of 0.
    const int value = std::clamp(128 + static_cast<int>(std::lround(middle[channel] / 72.0)), 0, 255);
    facts.features |= static_cast<std::uint32_t>(value) << (8 * channel);
  }
  return facts;
}

NormalGrid NormalGridOf(const FingerprintRecord& record, const TolerantFacts& facts) {
  const float scale = kNormalContrast / std::max(facts.contrast, kLeastContrast);
  NormalGrid flat{};
  for (int k = 0; k < kCellCount; ++k) {
    flat[k] = static_cast<std::int32_t>(std::lround((record.Cells[k] - facts.means[k % 3]) * scale));
  }
  return Transformed(flat, facts.upright);
}

NormalGrid RawGridOf(const FingerprintRecord& record, GridTransform upright, GridTransform transform) {
  NormalGrid grid{};
  std::copy(record.Cells.begin(), record.Cells.end(), grid.begin());
  return Transformed(Transformed(grid, upright), transform);
}

NormalGrid Transformed(const NormalGrid& grid, GridTransform transform) {
  if (transform == GridTransform::kIdentity) return grid;
  const CellMap map = MapOf(transform);
  NormalGrid out{};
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
