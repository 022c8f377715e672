#pragma once
// Cutting uniformly coloured margins off a picture before it is fingerprinted, so that the grid
// covers the picture itself. Scans inwards from each edge until the colours seen so far spread
// too far apart.

#include "core/bitmap.h"
#include "core/fingerprint_record.h"

namespace duovex {

// Where the four scans stopped: the first and last row, the first and last column that belong
// to the picture (all inclusive).
struct BorderScan {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  bool operator==(const BorderScan&) const = default;
};

// Runs the four accumulating scans over `bitmap` as it is (no shrinking).
BorderScan ScanUniformBorders(const Bitmap& bitmap);

// CropTop 0, CropBottom 1, CropLeft 0, CropRight 1 and CropState 50: nothing was cut.
void WriteDefaultCrop(FingerprintRecord& record);

// A picture larger than kShrinkAbove in both directions is scanned as a kShrinkAbove square
// bitmap whose top-left kShrunkPicture pixels each way hold the scaled picture.
inline constexpr int kShrinkAbove = 200;
inline constexpr int kShrunkPicture = 199;

// Shrinks a bitmap larger than 200 x 200 to 200 x 200, scans it, and when the remaining
// picture spans more than 12 rows and 12 columns cuts the bitmap down to it. Always writes the
// four crop fractions (relative to the bitmap as scanned) and CropState. Bitmaps of at most
// 32 x 32 pixels are left alone.
void CropUniformBorders(Bitmap& bitmap, FingerprintRecord& record);

}  // namespace duovex
