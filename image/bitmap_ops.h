#pragma once
// Scaled copies within one bitmap, by nearest-neighbour sampling: rows and columns are dropped
// or repeated, never averaged. Source and destination may overlap; the source is always
// sampled as it was before the copy.

#include <cstdint>

#include "core/bitmap.h"
#include "core/rect.h"

namespace duovex {

// The source index that destination index `d` (0-based within a span of `destination_size`)
// samples: the one under the centre of its pixel, floor((d + 1/2) * source_size /
// destination_size), always within 0 .. source_size - 1.
int NearestSourceIndex(std::int64_t d, std::int64_t destination_size, std::int64_t source_size);

// Copies the `source` rectangle of `bitmap` onto its `destination` rectangle, stretched or
// shrunk to the destination's size. Destination pixels outside the bitmap are skipped; an
// empty destination or source copies nothing. A source reaching outside the bitmap throws
// Error.
void CopyRect(Bitmap& bitmap, const Rect& destination, const Rect& source);

// Draws the whole bitmap onto itself, scaled into `destination`.
void StretchDraw(Bitmap& bitmap, const Rect& destination);

}  // namespace duovex
