#include "compare/crop_match.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "compare/grid_transform.h"
#include "compare/mean_index.h"
#include "core/tolerance.h"

namespace duovex {
namespace {

// A nearly uniform grid has almost no contrast to scale; below this its noise would be blown
// up into a pattern (as in the tolerant test).
constexpr double kLeastContrast = 4.0;
// A window that keeps more than this share of both sides is no crop: the tolerant test judges
// such pairs, with its own limit.
constexpr double kLeastCut = 0.98;
// A hair of slack in the proportion test, so that rounding never drops an admissible pair.
constexpr double kRatioSlack = 1e-9;
// The coarse search over the window by the band means: scales and offsets tried per axis.
constexpr int kCoarseScales = 5;
constexpr int kCoarseOffsets = 3;
// The steps (shares of a side) the fine search takes, and the rounds at each.
constexpr std::array<double, 3> kFineSteps = {0.025, 0.0125, 0.00625};
constexpr int kFineRounds = 3;

// Each channel's mean out of values laid out as (place x 3 + channel), the contrast scaled to
// kNormalContrast.
template <std::size_t N>
std::array<double, N> Normalised(const std::array<double, N>& values) {
  std::array<double, 3> means{};
  for (std::size_t k = 0; k < N; ++k) means[k % 3] += values[k];
  for (double& mean : means) mean /= static_cast<double>(N) / 3;
  double deviation = 0;
  for (std::size_t k = 0; k < N; ++k) deviation += std::fabs(values[k] - means[k % 3]);
  const double scale =
      kNormalContrast / std::max(deviation / static_cast<double>(N), kLeastContrast);
  std::array<double, N> out;  // every value written below
  for (std::size_t k = 0; k < N; ++k) out[k] = (values[k] - means[k % 3]) * scale;
  return out;
}

template <std::size_t N>
double Distance(const std::array<double, N>& a, const std::array<double, N>& b) {
  double sum = 0;
  for (std::size_t k = 0; k < N; ++k) sum += std::fabs(a[k] - b[k]);
  return sum;
}

CropProfile ColumnsOf(const CropGrid& grid) {
  CropProfile out{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      for (int c = 0; c < 3; ++c) out[column * 3 + c] += grid[column * 30 + row * 3 + c] / 10;
    }
  }
  return out;
}

CropProfile RowsOf(const CropGrid& grid) {
  CropProfile out{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      for (int c = 0; c < 3; ++c) out[row * 3 + c] += grid[column * 30 + row * 3 + c] / 10;
    }
  }
  return out;
}

CropGrid AsDoubles(const NormalGrid& grid) {
  CropGrid out;  // every cell written below
  for (int k = 0; k < kCellCount; ++k) out[k] = grid[k];
  return out;
}

// Along one axis, the window [low, low + scale] of the side (shares of it) spread over ten
// bands: band j is the sum over old bands b of weight[j][b] times old band b. Each band's
// value comes from the running sum of the old bands along the axis, which the cells give
// exactly at the old band edges and a cubic curve through the four nearest edges gives in
// between: a gradient inside a cell then moves the new band's value as it moves the picture's,
// where taking each old band as even would smear it.
struct AxisWindow {
  std::array<std::array<double, kGridBands>, kGridBands> weight{};
};

// The running sum at x (in old bands, 0..10) as weights of the sums at the band edges -1..11;
// the sum at edge e is that of the old bands before it, and beyond the first and the last edge
// the sum goes on as if the outer bands went on.
using EdgeWeights = std::array<double, kGridBands + 3>;

void AddRunningSumAt(double x, double sign, EdgeWeights& edges) {
  const int k = std::clamp(static_cast<int>(std::floor(x)), 0, kGridBands - 1);
  const double t = x - k;
  const double t2 = t * t;
  const double t3 = t2 * t;
  edges[k] += sign * (-t3 + 2 * t2 - t) / 2;  // edge k - 1
  edges[k + 1] += sign * (3 * t3 - 5 * t2 + 2) / 2;
  edges[k + 2] += sign * (-3 * t3 + 4 * t2 + t) / 2;
  edges[k + 3] += sign * (t3 - t2) / 2;
}

AxisWindow WindowOf(double low, double scale) {
  AxisWindow window;
  for (int j = 0; j < kGridBands; ++j) {
    EdgeWeights edges{};
    AddRunningSumAt((low + scale * j / kGridBands) * kGridBands, -1, edges);
    AddRunningSumAt((low + scale * (j + 1) / kGridBands) * kGridBands, 1, edges);
    // Edge e (at index e + 1) sums the old bands before it; edge -1 stands for minus the
    // first, edge 11 for all of them and the last once more.
    std::array<double, kGridBands>& weight = window.weight[j];
    weight[0] -= edges[0];
    weight[kGridBands - 1] += edges[kGridBands + 2];
    double after = edges[kGridBands + 2];  // the weight of the edges past band b
    for (int b = kGridBands - 1; b >= 0; --b) {
      after += edges[b + 2];
      weight[b] += after;
    }
    for (double& w : weight) w /= scale;
  }
  return window;
}

CropProfile Resampled(const CropProfile& profile, const AxisWindow& window) {
  CropProfile out{};
  for (int j = 0; j < kGridBands; ++j) {
    for (int b = 0; b < kGridBands; ++b) {
      const double w = window.weight[j][b];
      if (w == 0) continue;
      for (int c = 0; c < 3; ++c) out[j * 3 + c] += w * profile[b * 3 + c];
    }
  }
  return out;
}

CropGrid Resampled(const CropGrid& grid, const AxisWindow& columns, const AxisWindow& rows) {
  CropGrid by_rows{};
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      for (int b = 0; b < kGridBands; ++b) {
        const double w = rows.weight[j][b];
        if (w == 0) continue;
        for (int c = 0; c < 3; ++c) by_rows[i * 30 + j * 3 + c] += w * grid[i * 30 + b * 3 + c];
      }
    }
  }
  CropGrid out{};
  for (int i = 0; i < kGridBands; ++i) {
    for (int b = 0; b < kGridBands; ++b) {
      const double w = columns.weight[i][b];
      if (w == 0) continue;
      for (int k = 0; k < 30; ++k) out[i * 30 + k] += w * by_rows[b * 30 + k];
    }
  }
  return out;
}

// Where the window lies: its height as a share of the larger picture's, and its offsets from
// the left and the top. Its width is its height times the pair's proportion quotient.
struct Window {
  double scale = 1;
  double left = 0;
  double top = 0;
};

// The offsets a window of this scale may have on one axis: no side cut by more than the most.
double LowestOffset(double scale) { return std::max(0.0, 1 - scale - kMostCropPerSide); }
double HighestOffset(double scale) { return std::min(kMostCropPerSide, 1 - scale); }

// One way to lay the larger picture (outer) over the smaller (inner): outer moved by a
// transform into inner's upright frame, and the range of window heights the proportions allow.
class Layout {
 public:
  Layout(const CropSide& outer, const CropSide& inner, GridTransform transform)
      : inner_(inner), transform_(transform) {
    const double outer_ratio = SwapsSides(transform) ? 1 / outer.facts.ratio : outer.facts.ratio;
    quotient_ = inner.facts.ratio / outer_ratio;  // window width share over height share
    const double least = 1 - 2 * kMostCropPerSide;
    low_ = std::max(least, least / quotient_);
    high_ = std::min(1.0, 1 / quotient_);
    if (!(low_ <= high_ + kRatioSlack)) return;
    high_ = std::max(high_, low_);
    possible_ = true;
    grid_ = AsDoubles(Transformed(outer.raw, transform));
  }

  bool possible() const { return possible_; }
  GridTransform transform() const { return transform_; }
  double width_of(double scale) const { return std::min(1.0, scale * quotient_); }

  // The best window by the band means (column and row profiles), with its profile distance.
  struct Scored {
    Window window;
    double distance = 0;
  };
  Scored Coarse() const {
    const CropProfile columns = ColumnsOf(grid_);
    const CropProfile rows = RowsOf(grid_);
    Scored best{.window = {}, .distance = 1e300};
    for (int s = 0; s < kCoarseScales; ++s) {
      const double scale = low_ + (high_ - low_) * s / (kCoarseScales - 1);
      const double width = width_of(scale);
      const auto best_offset = [](const CropProfile& profile, const CropProfile& target,
                                  double side) {
        std::pair<double, double> found{0, 1e300};
        for (int o = 0; o < kCoarseOffsets; ++o) {
          const double offset = LowestOffset(side) + (HighestOffset(side) - LowestOffset(side)) *
                                                         o / (kCoarseOffsets - 1);
          const double d = Distance(Normalised(Resampled(profile, WindowOf(offset, side))), target);
          if (d < found.second) found = {offset, d};
        }
        return found;
      };
      const auto [left, across] = best_offset(columns, inner_.columns, width);
      const auto [top, down] = best_offset(rows, inner_.rows, scale);
      // The profiles hold a tenth as many values as the grid: scaled to its measure.
      const double distance = (across + down) * kGridBands / 2;
      if (distance < best.distance) best = {.window = {scale, left, top}, .distance = distance};
    }
    return best;
  }

  double GridDistance(const Window& window) const {
    return Distance(Normalised(Resampled(grid_, WindowOf(window.left, width_of(window.scale)),
                                         WindowOf(window.top, window.scale))),
                    inner_.normal);
  }

  // A window moved within what the proportions and the most a crop takes allow.
  Window Clamped(Window window) const {
    window.scale = std::clamp(window.scale, low_, high_);
    const double width = width_of(window.scale);
    window.left = std::clamp(window.left, LowestOffset(width), HighestOffset(width));
    window.top = std::clamp(window.top, LowestOffset(window.scale), HighestOffset(window.scale));
    return window;
  }

  // From start, steps to the neighbouring windows while they lie closer.
  Scored Fine(const Window& start) const {
    Scored best{.window = Clamped(start), .distance = 0};
    best.distance = GridDistance(best.window);
    for (const double step : kFineSteps) {
      for (int round = 0; round < kFineRounds; ++round) {
        bool moved = false;
        for (int axis = 0; axis < 3; ++axis) {
          for (const double sign : {-1.0, 1.0}) {
            Window next = best.window;
            double& value = axis == 0 ? next.scale : axis == 1 ? next.left : next.top;
            value += sign * step;
            next = Clamped(next);
            const double d = GridDistance(next);
            if (d < best.distance) {
              best = {.window = next, .distance = d};
              moved = true;
            }
          }
        }
        if (!moved) break;
      }
    }
    return best;
  }

  double RawDistance(const Window& window) const {
    return Distance(Resampled(grid_, WindowOf(window.left, width_of(window.scale)),
                              WindowOf(window.top, window.scale)),
                    AsDoubles(inner_.raw));
  }

 private:
  const CropSide& inner_;
  GridTransform transform_;
  double quotient_ = 1;
  double low_ = 1;
  double high_ = 1;
  bool possible_ = false;
  CropGrid grid_{};
};

// A kept part that moved by more than this (a share of the side) is a border cut.
constexpr float kBorderShift = 0.015f;

bool BorderCut(const TolerantView& a, const TolerantView& b) {
  for (int side = 0; side < 4; ++side) {
    if (std::fabs(a.crop[side] - b.crop[side]) > kBorderShift) return true;
  }
  return false;
}

}  // namespace

bool CropMeansMatch(const std::array<float, 3>& means_a, float contrast_a,
                    const std::array<float, 3>& means_b, float contrast_b) {
  for (int channel = 0; channel < 3; ++channel) {
    const float high = std::max(means_a[channel], means_b[channel]);
    if (std::fabs(means_a[channel] - means_b[channel]) > high * kCropMeanShare + kCropMeanSlack)
      return false;
  }
  const float low = std::max(std::min(contrast_a, contrast_b), 1.0f);
  return std::max(contrast_a, contrast_b) <= low * kCropContrastShare + 2.0f;
}

CropSide CropSideOf(const CompactRecord& record, int orientation) {
  CropSide side;
  side.facts = FactsOf(record, orientation);
  side.raw = RawGridOf(record, side.facts, GridTransform::kIdentity);
  const CropGrid raw = AsDoubles(side.raw);
  side.normal = Normalised(raw);
  side.columns = Normalised(ColumnsOf(raw));
  side.rows = Normalised(RowsOf(raw));
  return side;
}

std::uint32_t MatchCrop(const CropSide& a, const CropSide& b, const TolerantLimits& limits) {
  if (!CropMeansMatch(a.facts.means, a.facts.contrast, b.facts.means, b.facts.contrast)) return 0;
  if (PackedMeanDistance(a.facts.features, b.facts.features) > kCropFeatureTolerance) return 0;
  const double limit = static_cast<double>(limits.normal) * kCropLimitScale;
  // The closest window by the band means, in any transform and either way round, is the
  // one the search over whole grids starts from.
  struct Candidate {
    bool a_outer = true;
    std::size_t transform = 0;
    Layout::Scored coarse;
  };
  std::optional<Candidate> best;
  for (const bool a_outer : {true, false}) {
    const CropSide& outer = a_outer ? a : b;
    const CropSide& inner = a_outer ? b : a;
    for (std::size_t t = 0; t < kGridTransforms.size(); ++t) {
      const Layout layout(outer, inner, kGridTransforms[t]);
      if (!layout.possible()) continue;
      const Layout::Scored coarse = layout.Coarse();
      if (!best || coarse.distance < best->coarse.distance)
        best = Candidate{.a_outer = a_outer, .transform = t, .coarse = coarse};
    }
  }
  if (!best) return 0;
  const Layout layout(best->a_outer ? a : b, best->a_outer ? b : a,
                      kGridTransforms[best->transform]);
  const Layout::Scored fine = layout.Fine(best->coarse.window);
  if (fine.distance > limit) return 0;
  // Nearly the whole picture: no crop, and a pair the tolerant test judges.
  if (fine.window.scale > kLeastCut && layout.width_of(fine.window.scale) > kLeastCut) return 0;
  const GridTransform transform = layout.transform();
  std::uint32_t flags = kTolerantMatch | kToleranceCrop;
  if (IsMirroring(transform)) flags |= kToleranceMirror;
  if (IsTurning(transform)) flags |= kToleranceRotation;
  if (a.facts.upright != GridTransform::kIdentity || b.facts.upright != GridTransform::kIdentity)
    flags |= kToleranceOrientation;
  if (BorderCut(a.facts, b.facts)) flags |= kToleranceBorder;
  if (layout.RawDistance(fine.window) > static_cast<double>(limits.raw) * kCropLimitScale)
    flags |= kToleranceBrightness;
  return flags;
}

}  // namespace duovex
