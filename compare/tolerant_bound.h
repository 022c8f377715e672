#pragma once
// A lower bound of the tolerant test's grid distance that holds in all eight transforms at
// once, from a few sums per grid that the pass computes once per view.
//
// Each flip and quarter turn of the 10 x 10 grid moves a cell only within its orbit: the up to
// eight cells that the turns and flips of the grid carry into one another (15 orbits). So for
// any transform, the distance summed over one orbit and channel is at least the difference of
// the two grids' sums there; and since |x - y| = |x+ - y+| + |x- - y-| for the positive and
// negative parts, at least the difference of their positive sums plus that of their negative
// sums. Summed over the orbits and channels this never exceeds the distance in any transform.

#include <array>
#include <cstdint>

#include "compare/tolerant_print.h"

namespace duovex {

inline constexpr int kGridOrbits = 15;
inline constexpr int kOrbitSumCount = kGridOrbits * 3 * 2;

// Per orbit and channel, the sum of the positive and the sum of the negative parts of a normal
// grid. A grid made from cells in 0..255 has |values| <= 255 x 16 (the contrast scale is at most
// 16), so a sum of eight of them fits in 16 bits; such grids are the only ones summed.
// Kept in whole vectors of sixteen lanes, the slots past kOrbitSumCount zero.
inline constexpr int kOrbitSumSlots = 96;
using OrbitSums = std::array<std::uint16_t, kOrbitSumSlots>;

// The orbit of cell (column, row): 0..14.
int OrbitOf(int column, int row);

// Whether every value of grid lies within what OrbitSums can hold.
bool FitsOrbitSums(const NormalGrid& grid);
// Needs FitsOrbitSums(grid).
OrbitSums OrbitSumsOf(const NormalGrid& grid);

// Sum of |a[j] - b[j]|: never more than the distance of the grids they sum in any transform.
std::int64_t OrbitBound(const OrbitSums& a, const OrbitSums& b);

// Whether OrbitBound(a, b) > limit. Inline for the pass's scan, which asks it of most views that
// pass the means test, and most of them are far apart: the sum is checked after each third.
inline bool OrbitBoundAbove(const OrbitSums& a, const OrbitSums& b, std::int64_t limit) {
  // |a - b| of unsigned values as the larger minus the smaller, in 16-bit lanes, widened only
  // to be summed: the compiler keeps each third in vector registers.
  constexpr int kThird = kOrbitSumSlots / 3;
  std::int64_t sum = 0;
  for (int start = 0; start < kOrbitSumSlots; start += kThird) {
    std::uint32_t part = 0;  // at most 32 x 65535
    for (int j = start; j < start + kThird; ++j) {
      const auto high = a[j] > b[j] ? a[j] : b[j];
      const auto low = a[j] > b[j] ? b[j] : a[j];
      part += static_cast<std::uint16_t>(high - low);
    }
    sum += part;
    if (sum > limit) return true;
  }
  return false;
}

// The orbit sums added up over three rings of orbits (the orbits of the outer ring of cells,
// of the next ring, and of the middle 6 x 6), per channel and sign: 18 numbers that the scan
// keeps beside each entry. Since |sum of x - sum of y| <= sum of |x - y|, their bound never
// exceeds the orbit bound, so it can turn views away before their orbit sums are read.
inline constexpr int kRingSumCount = 18;
using RingSums = std::array<std::uint16_t, kRingSumCount>;

// Whether every ring sum of sums fits in 16 bits.
bool FitsRingSums(const OrbitSums& sums);
// Needs FitsRingSums(sums).
RingSums RingSumsOf(const OrbitSums& sums);

// Whether the sum of |a[j] - b[j]| is above limit; then OrbitBound is too.
inline bool RingBoundAbove(const RingSums& a, const RingSums& b, std::int64_t limit) {
  std::uint32_t sum = 0;  // at most 18 x 65535
  for (int j = 0; j < kRingSumCount; ++j) {
    const auto high = a[j] > b[j] ? a[j] : b[j];
    const auto low = a[j] > b[j] ? b[j] : a[j];
    sum += static_cast<std::uint16_t>(high - low);
  }
  return std::int64_t{sum} > limit;
}

}  // namespace duovex
