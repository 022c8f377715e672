#pragma once
// Scaled copies within one bitmap, by nearest-neighbour sampling: rows and columns are dropped
// or repeated, never averaged. Source and destination may overlap; the source is always
// sampled as it was before the copy.

#include "core/bitmap.h"
#include "core/rect.h"

namespace duovex {

// Copies the `source` rectangle of `bitmap` onto its `destination` rectangle, stretched or
// shrunk to the destination's size. Destination pixels outside the bitmap are skipped; an
// empty destination or source copies nothing. A source reaching outside the bitmap throws
// Error.
void CopyRect(Bitmap& bitmap, const Rect& destination, const Rect& source);

// Draws the whole bitmap onto itself, scaled into `destination`.
void StretchDraw(Bitmap& bitmap, const Rect& destination);

}  // namespace duovex
