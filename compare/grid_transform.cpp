#include "compare/grid_transform.h"

namespace duovex {
namespace {

constexpr int kLast = kGridBands - 1;

struct Source {
  int column;
  int row;
};

// Where cell (column, row) of the transformed grid comes from.
constexpr Source SourceOf(GridTransform transform, int column, int row) {
  switch (transform) {
    case GridTransform::kIdentity: return {column, row};
    case GridTransform::kMirror: return {kLast - column, row};
    case GridTransform::kFlipVertical: return {column, kLast - row};
    case GridTransform::kRotate180: return {kLast - column, kLast - row};
    case GridTransform::kTranspose: return {row, column};
    // Turned clockwise, the old left edge becomes the top: the new top-right cell was the old
    // top-left one.
    case GridTransform::kRotate90: return {row, kLast - column};
    case GridTransform::kRotate270: return {kLast - row, column};
    case GridTransform::kTransverse: return {kLast - row, kLast - column};
  }
  return {column, row};
}

}  // namespace

// Relies on the enum's order: the four transforms that exchange columns and rows are declared
// last, from kTranspose on.
bool SwapsSides(GridTransform transform) { return transform >= GridTransform::kTranspose; }

bool IsMirroring(GridTransform transform) {
  return transform == GridTransform::kMirror || transform == GridTransform::kFlipVertical ||
         transform == GridTransform::kTranspose || transform == GridTransform::kTransverse;
}

bool IsTurning(GridTransform transform) {
  return transform != GridTransform::kIdentity && transform != GridTransform::kMirror &&
         transform != GridTransform::kFlipVertical;
}

GridTransform TransformOfOrientation(int orientation) {
  switch (orientation) {
    case 2: return GridTransform::kMirror;
    case 3: return GridTransform::kRotate180;
    case 4: return GridTransform::kFlipVertical;
    case 5: return GridTransform::kTranspose;
    case 6: return GridTransform::kRotate90;
    case 7: return GridTransform::kTransverse;
    case 8: return GridTransform::kRotate270;
    default: return GridTransform::kIdentity;
  }
}

GridTransform Compose(GridTransform t, GridTransform u) {
  // Found by where the composed map sends two cells that tell all eight apart.
  for (const GridTransform candidate : kGridTransforms) {
    bool same = true;
    for (const Source probe : {Source{0, 1}, Source{2, 5}}) {
      // Sources are traced backwards, so the later transform u is undone first. For kMirror then
      // kRotate90, cell (0, 1) comes from (1, 9) and that from (8, 9), which is where kTransverse
      // takes it from.
      const Source through_u = SourceOf(u, probe.column, probe.row);
      const Source through_both = SourceOf(t, through_u.column, through_u.row);
      const Source direct = SourceOf(candidate, probe.column, probe.row);
      same = same && through_both.column == direct.column && through_both.row == direct.row;
    }
    if (same) return candidate;
  }
  // Not reached for the eight enumerators, since any two of them combine to another of the eight.
  return GridTransform::kIdentity;
}

namespace {

constexpr CellMap MakeMap(GridTransform transform) {
  CellMap map{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      const Source source = SourceOf(transform, column, row);
      for (int channel = 0; channel < 3; ++channel) {
        map[column * 30 + row * 3 + channel] =
            static_cast<std::uint16_t>(source.column * 30 + source.row * 3 + channel);
      }
    }
  }
  return map;
}

// The maps of the eight transforms, in the order of the enumeration, made by the compiler:
// the tolerant test moves grids by them millions of times a run.
constexpr std::array<CellMap, 8> kCellMaps = {
    MakeMap(GridTransform::kIdentity),     MakeMap(GridTransform::kMirror),
    MakeMap(GridTransform::kFlipVertical), MakeMap(GridTransform::kRotate180),
    MakeMap(GridTransform::kTranspose),    MakeMap(GridTransform::kRotate90),
    MakeMap(GridTransform::kRotate270),    MakeMap(GridTransform::kTransverse)};

}  // namespace

const CellMap& MapOf(GridTransform transform) {
  return kCellMaps[static_cast<std::size_t>(transform) % kCellMaps.size()];
}

}  // namespace duovex
