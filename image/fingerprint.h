#pragma once
// The fingerprint of a decoded image: size, optional border cutting, the 10 x 10 grid of
// channel means and the three overall means.

#include <array>
#include <cstdint>

#include "core/bitmap.h"
#include "core/fingerprint_record.h"
#include "image/channel_sums.h"

namespace duovex {

// Fills `record` (cleared first) from `bitmap`, cutting uniform borders first when
// `cut_fields` is set (which may change the bitmap). Returns false, leaving `record` and
// `bitmap` untouched, when the image has a side below 10 pixels. A pure function of the
// bitmap: it touches no shared state, so workers may run it side by side.
bool ComputeFingerprint(Bitmap& bitmap, bool cut_fields, FingerprintRecord& record);

// A picture with a side below this many pixels gets no fingerprint.
inline constexpr int kMinimumSide = 10;

// The border-cutting step as ComputeFingerprint runs it (CropUniformBorders).
using BorderCutter = void (*)(Bitmap& bitmap, FingerprintRecord& record);

// ComputeFingerprint with an explicit cutting step, nullptr for none; lets tests exercise the
// fallback taken when cutting fails.
bool ComputeFingerprintWithCutter(Bitmap& bitmap, BorderCutter cutter, FingerprintRecord& record);

// Band k of a side covers indexes boundary[k] .. boundary[k + 1] - 1.
using BandBoundaries = std::array<int, kGridBands + 1>;
// boundary[k] = size * k / 10 rounded half to even (a side of 15 gives bands of 2, 1, 1, 2,
// 2, 1, 1, 2, 2, 1).
BandBoundaries BandBoundariesOf(int size);

// Writes cell (i, j) from its channel sums over area pixels, rounded half to even, and adds
// the cell values to channel_totals.
void WriteCellMeans(const ChannelSums& sums, std::int64_t area, int i, int j,
                    std::array<std::int64_t, 3>& channel_totals, FingerprintRecord& record);

// The overall means from the totals of the 100 cell values per channel (blue, green, red):
// cells of different sizes weigh the same.
void WriteOverallMeans(const std::array<std::int64_t, 3>& channel_totals,
                       FingerprintRecord& record);

}  // namespace duovex
