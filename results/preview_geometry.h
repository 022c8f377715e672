#pragma once
// Where a preview lands in its picture box, and the frame that marks the part of the image the
// fingerprint kept after border cutting.

#include <optional>

#include "core/compact_record.h"
#include "core/rect.h"
#include "results/pair_viewer.h"

namespace duovex {

inline constexpr int kPreviewBoxWidth = 337;
inline constexpr int kPreviewBoxHeight = 145;

// The picture scaled to fit the box keeping its aspect ratio, never enlarged, centred.
// Requires positive sizes.
Rect PreviewRect(int image_width, int image_height, int box_width, int box_height);

// The crop rectangle of `record` inside the drawn picture. Nothing when the record's crop
// values are undefined (CropState is not 50) or not usable fractions (NaN, outside 0..1, or
// an empty rectangle), as a damaged database record may hold.
std::optional<Rect> CropFrame(Rect drawn, const CompactRecord& record);

// Black on bright pictures (the three means add up to 384 or more), white otherwise.
FrameColour CropFrameColour(const CompactRecord& record);

}  // namespace duovex
