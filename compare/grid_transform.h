#pragma once
// The eight ways a picture can be flipped or turned in quarter turns, applied to the 10 x 10
// grid of a fingerprint. The grid's bands are proportional to the picture's sides, so the grid
// of a turned picture is (up to the rounding of band edges) the turned grid; a quarter turn
// swaps the picture's width and height.

#include <array>
#include <cstdint>

#include "core/fingerprint_record.h"

namespace duovex {

enum class GridTransform : std::uint8_t {
  kIdentity,
  kMirror,        // left and right swapped
  kFlipVertical,  // top and bottom swapped
  kRotate180,
  kTranspose,   // top-left to bottom-right diagonal kept
  kRotate90,    // a quarter turn clockwise
  kRotate270,   // a quarter turn anticlockwise
  kTransverse,  // the other diagonal kept
};

inline constexpr std::array<GridTransform, 8> kGridTransforms = {
    GridTransform::kIdentity,  GridTransform::kMirror,    GridTransform::kFlipVertical,
    GridTransform::kRotate180, GridTransform::kTranspose, GridTransform::kRotate90,
    GridTransform::kRotate270, GridTransform::kTransverse};

// Whether the transform swaps width and height.
bool SwapsSides(GridTransform transform);
// Whether it turns a picture into its mirror image (an odd number of flips).
bool IsMirroring(GridTransform transform);
// Whether it turns the picture (any but the identity and the two plain flips).
bool IsTurning(GridTransform transform);

// The transform that an EXIF orientation value (1..8) asks for to show the stored pixels
// upright; the identity for any other value.
GridTransform TransformOfOrientation(int orientation);

// The transform t and then u.
GridTransform Compose(GridTransform t, GridTransform u);

// Index of the cell (column, row, channel) of the source grid that lands at (column, row,
// channel) of the transformed grid, in the record's cell layout (column x 30 + row x 3 +
// channel).
using CellMap = std::array<std::uint16_t, kCellCount>;
const CellMap& MapOf(GridTransform transform);

}  // namespace duovex
