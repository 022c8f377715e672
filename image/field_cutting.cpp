#include "image/field_cutting.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "image/bitmap_ops.h"

namespace duovex {
namespace {

constexpr int kSmallSide = 32;    // bitmaps up to 32 x 32 are never scanned
constexpr int kSpreadLimit = 50;  // a spread above this ends a scan
constexpr int kScanReserve = 9;   // a scan leaves at least this many rows/columns beyond it
constexpr int kMinimumSpan = 12;  // a cut needs spans above this in both directions

// Minimum and maximum of the sign-combination projections of every pixel added so far. The
// four projections with -B are the negatives of the four with +B, so their ranges have the
// same width and only B+G+R, B+G-R, B-G+R and B-G-R are tracked.
class ProjectionRanges {
 public:
  void Add(const std::uint8_t* pixel) {
    const int b = pixel[0];
    const int g = pixel[1];
    const int r = pixel[2];
    Track(0, b + g + r);
    Track(1, b + g - r);
    Track(2, b - g + r);
    Track(3, b - g - r);
  }
  int Spread() const {
    int spread = 0;
    for (int i = 0; i < 4; ++i) spread = std::max(spread, maximum_[i] - minimum_[i]);
    return spread;
  }

 private:
  void Track(int i, int value) {
    minimum_[i] = std::min(minimum_[i], value);
    maximum_[i] = std::max(maximum_[i], value);
  }
  // Outside the -765..765 a projection can take.
  int minimum_[4] = {1000, 1000, 1000, 1000};
  int maximum_[4] = {-1000, -1000, -1000, -1000};
};

bool RowSpreadsTooFar(const Bitmap& bitmap, int y, ProjectionRanges& ranges) {
  const std::uint8_t* pixel = bitmap.Row(y);
  for (int x = 0; x < bitmap.Width(); ++x, pixel += 3) ranges.Add(pixel);
  return ranges.Spread() > kSpreadLimit;
}

bool ColumnSpreadsTooFar(const Bitmap& bitmap, int x, ProjectionRanges& ranges) {
  for (int y = 0; y < bitmap.Height(); ++y) ranges.Add(bitmap.Pixel(x, y));
  return ranges.Spread() > kSpreadLimit;
}

// One edge of a side of `size` rows (or columns): the first index scanned inwards from 0 whose
// lines, together with all before it, spread too far; size - 9 when none does.
template <typename LineTest>
int ScanForward(int size, LineTest spreads_too_far) {
  ProjectionRanges ranges;
  for (int i = 0; i <= size - 1 - kScanReserve; ++i) {
    if (spreads_too_far(i, ranges)) return i;
  }
  return size - kScanReserve;
}

// The opposite edge, scanned from size - 1 back to first + 9; first + 8 when no line spreads
// too far, size - 1 when there is nothing to scan (the forward scan ran out).
template <typename LineTest>
int ScanBackward(int size, int first, LineTest spreads_too_far) {
  if (first + kScanReserve > size - 1) return size - 1;
  ProjectionRanges ranges;
  for (int i = size - 1; i >= first + kScanReserve; --i) {
    if (spreads_too_far(i, ranges)) return i;
  }
  return first + kScanReserve - 1;
}

// The quotient is formed in extended precision and then stored as a 32-bit float. For integer
// operands below 2^31 the two roundings give the correctly rounded quotient: such a fraction is
// either exactly a float midpoint (then the extended quotient is exact too) or more than 2^-56
// (relative) away from every midpoint, far beyond the 2^-64 error of the extended quotient.
float Fraction(int index, int last_index) {
  static_assert(std::numeric_limits<long double>::digits == 64,
                "crop fractions are defined over 80-bit extended precision");
  return static_cast<float>(static_cast<long double>(index) / static_cast<long double>(last_index));
}

}  // namespace

BorderScan ScanUniformBorders(const Bitmap& bitmap) {
  const int height = bitmap.Height();
  const int width = bitmap.Width();
  const auto row = [&bitmap](int y, ProjectionRanges& ranges) {
    return RowSpreadsTooFar(bitmap, y, ranges);
  };
  const auto column = [&bitmap](int x, ProjectionRanges& ranges) {
    return ColumnSpreadsTooFar(bitmap, x, ranges);
  };
  BorderScan scan;
  scan.top = ScanForward(height, row);
  scan.bottom = ScanBackward(height, scan.top, row);
  // The column scans cover every row, not only the rows between top and bottom.
  scan.left = ScanForward(width, column);
  scan.right = ScanBackward(width, scan.left, column);
  return scan;
}

void WriteDefaultCrop(FingerprintRecord& record) {
  record.CropTop = 0.0f;
  record.CropBottom = 1.0f;
  record.CropLeft = 0.0f;
  record.CropRight = 1.0f;
  record.CropState = kCropStateDone;
}

void CropUniformBorders(Bitmap& bitmap, FingerprintRecord& record) {
  if (bitmap.Height() <= kSmallSide && bitmap.Width() <= kSmallSide) {
    WriteDefaultCrop(record);
    return;
  }
  if (bitmap.Height() > kShrinkAbove && bitmap.Width() > kShrinkAbove) {
    // The picture goes into the top-left 199 x 199 pixels; row and column 199 keep the
    // picture's own pixels there, and the scans see them as the bottom and right edges.
    StretchDraw(bitmap,
                Rect{.left = 0, .top = 0, .right = kShrunkPicture, .bottom = kShrunkPicture});
    bitmap.Resize(kShrinkAbove, kShrinkAbove);
  }

  const BorderScan scan = ScanUniformBorders(bitmap);
  if (scan.bottom - scan.top <= kMinimumSpan || scan.right - scan.left <= kMinimumSpan) {
    // A shrunk bitmap stays shrunk: the grid is then taken from the 200 x 200 version.
    WriteDefaultCrop(record);
    return;
  }

  record.CropTop = Fraction(scan.top, bitmap.Height() - 1);
  record.CropBottom = Fraction(scan.bottom, bitmap.Height() - 1);
  record.CropLeft = Fraction(scan.left, bitmap.Width() - 1);
  record.CropRight = Fraction(scan.right, bitmap.Width() - 1);
  record.CropState = kCropStateDone;

  // The kept picture spans rows top..bottom and columns left..right, but the copied source
  // excludes the last row and column and is stretched by one pixel each way, so one row and one
  // column of it appear twice. Fingerprints stored in existing databases were made this way.
  const int kept_width = scan.right - scan.left + 1;
  const int kept_height = scan.bottom - scan.top + 1;
  CopyRect(bitmap, Rect{.left = 0, .top = 0, .right = kept_width, .bottom = kept_height},
           Rect{.left = scan.left, .top = scan.top, .right = scan.right, .bottom = scan.bottom});
  bitmap.Resize(kept_width, kept_height);
}

}  // namespace duovex
