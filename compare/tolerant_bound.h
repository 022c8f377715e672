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
using OrbitSums = std::array<std::uint16_t, kOrbitSumCount>;

// The orbit of cell (column, row): 0..14.
int OrbitOf(int column, int row);

// Whether every value of grid lies within what OrbitSums can hold.
bool FitsOrbitSums(const NormalGrid& grid);
// Needs FitsOrbitSums(grid).
OrbitSums OrbitSumsOf(const NormalGrid& grid);

// Sum of |a[j] - b[j]|: never more than the distance of the grids they sum in any transform.
std::int64_t OrbitBound(const OrbitSums& a, const OrbitSums& b);

}  // namespace duovex
