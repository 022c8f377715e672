#pragma once
// The 300 grid cells of a fingerprint packed into bytes for the compare phase, and the grid
// test on two packed grids. Computed records hold cell values 0..255, so a byte loses nothing;
// a record whose cells leave that range (only a results file can supply one) is not packed
// and is tested on its full record instead.

#include <array>
#include <cstdint>

#include "core/fingerprint_record.h"

namespace duovex {

// The cells, then zeros up to a whole number of 16-byte vectors: the padding adds nothing to a
// sum and lets the last block be vectorised without a scalar tail.
inline constexpr int kPackedGridSize = (kCellCount + 15) / 16 * 16;
using PackedGrid = std::array<std::uint8_t, kPackedGridSize>;

// Copies the cells of record into grid (padding zeroed); returns false, leaving grid
// unspecified, when a cell lies outside 0..255.
bool PackGrid(const FingerprintRecord& record, PackedGrid& grid);

// Whether the sum of |a[k] - b[k]| over all cells is at most limit. The same decision as
// GridDistance(a, b) <= limit on the records the grids were packed from; it stops as soon as a
// partial sum passes the limit, which for unrelated pictures is after the first block.
bool PackedGridWithin(const std::uint8_t* a, const std::uint8_t* b, std::int64_t limit);

}  // namespace duovex
