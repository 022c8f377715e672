#pragma once
// The fingerprint of a decoded image: size, optional border cutting, the 10 x 10 grid of
// channel means and the three overall means.

#include "core/bitmap.h"
#include "core/fingerprint_record.h"

namespace duovex {

// Fills `record` (cleared first) from `bitmap`, cutting uniform borders first when
// `cut_fields` is set (which may change the bitmap). Returns false, leaving `record` and
// `bitmap` untouched, when the image has a side below 10 pixels. A pure function of the
// bitmap: it touches no shared state, so workers may run it side by side.
bool ComputeFingerprint(Bitmap& bitmap, bool cut_fields, FingerprintRecord& record);

// The border-cutting step as ComputeFingerprint runs it (CropUniformBorders).
using BorderCutter = void (*)(Bitmap& bitmap, FingerprintRecord& record);

// ComputeFingerprint with an explicit cutting step, nullptr for none; lets tests exercise the
// fallback taken when cutting fails.
bool ComputeFingerprintWithCutter(Bitmap& bitmap, BorderCutter cutter, FingerprintRecord& record);

}  // namespace duovex
