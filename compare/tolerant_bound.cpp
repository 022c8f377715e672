#include "compare/tolerant_bound.h"

#include <algorithm>

namespace duovex {
namespace {

// 255 x 16: the largest |value| of a normal grid of byte cells, so that eight fit in 16 bits.
constexpr std::int32_t kLargestSummed = 4080;

// The sums of the orbits of one ring, per channel and sign, before they are narrowed.
std::array<std::int32_t, kRingSumCount> WideRingSums(const OrbitSums& sums) {
  std::array<int, kGridOrbits> ring_of{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      const int from_edge =
          std::min(std::min(column, kGridBands - 1 - column), std::min(row, kGridBands - 1 - row));
      ring_of[OrbitOf(column, row)] = std::min(from_edge, 2);
    }
  }
  std::array<std::int32_t, kRingSumCount> wide{};
  for (int orbit = 0; orbit < kGridOrbits; ++orbit) {
    for (int slot = 0; slot < 6; ++slot) wide[ring_of[orbit] * 6 + slot] += sums[orbit * 6 + slot];
  }
  return wide;
}

}  // namespace

bool FitsRingSums(const OrbitSums& sums) {
  const std::array<std::int32_t, kRingSumCount> wide = WideRingSums(sums);
  return std::all_of(wide.begin(), wide.end(), [](std::int32_t sum) { return sum <= 0xFFFF; });
}

RingSums RingSumsOf(const OrbitSums& sums) {
  const std::array<std::int32_t, kRingSumCount> wide = WideRingSums(sums);
  RingSums out{};
  for (int j = 0; j < kRingSumCount; ++j) out[j] = static_cast<std::uint16_t>(wide[j]);
  return out;
}

int OrbitOf(int column, int row) {
  int x = std::min(column, kGridBands - 1 - column);
  int y = std::min(row, kGridBands - 1 - row);
  if (x > y) std::swap(x, y);
  // Pairs x <= y of 0..4, numbered row by row of the triangle.
  return x * kGridBands / 2 - x * (x - 1) / 2 + (y - x);
}

bool FitsOrbitSums(const NormalGrid& grid) {
  return std::all_of(grid.begin(), grid.end(), [](std::int32_t value) {
    return value >= -kLargestSummed && value <= kLargestSummed;
  });
}

OrbitSums OrbitSumsOf(const NormalGrid& grid) {
  std::array<std::int32_t, kOrbitSumCount> sums{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      const int orbit = OrbitOf(column, row);
      for (int channel = 0; channel < 3; ++channel) {
        const std::int32_t value = grid[column * 30 + row * 3 + channel];
        const int slot = (orbit * 3 + channel) * 2;
        sums[slot] += std::max(value, 0);
        sums[slot + 1] += std::max(-value, 0);
      }
    }
  }
  OrbitSums out{};
  for (int j = 0; j < kOrbitSumCount; ++j) out[j] = static_cast<std::uint16_t>(sums[j]);
  return out;
}

std::int64_t OrbitBound(const OrbitSums& a, const OrbitSums& b) {
  // |a - b| of unsigned values as the larger minus the smaller, in 16-bit lanes, widened only
  // to be summed: the compiler keeps the whole loop in vector registers.
  std::uint32_t sum = 0;  // at most 90 x 65535
  for (int j = 0; j < kOrbitSumCount; ++j) {
    const auto high = std::max(a[j], b[j]);
    const auto low = std::min(a[j], b[j]);
    sum += static_cast<std::uint16_t>(high - low);
  }
  return sum;
}

}  // namespace duovex
