/*
 * Fits a picture into its box, then maps a record's crop fractions onto the rectangle that came
 * out, so the frame follows the scale chosen for the picture.
 */
#include "results/preview_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace duovex {
namespace {

// Round half to even in extended precision (the default rounding mode).
int RoundToInt(long double value) { return static_cast<int>(std::nearbyint(value)); }

bool IsFraction(float value) { return value >= 0.0f && value <= 1.0f; }  // false for NaN

}  // namespace

Rect PreviewRect(int image_width, int image_height, int box_width, int box_height) {
  // The tighter side decides: 1000 x 500 in 337 x 145 gives min(0.337, 0.29), so 290 x 145 at left
  // 23, top 0.
  const long double scale = std::min(static_cast<long double>(box_width) / image_width,
                                     static_cast<long double>(box_height) / image_height);
  const int height = std::min(image_height, RoundToInt(image_height * scale));
  const int width = std::min(image_width, RoundToInt(image_width * scale));
  const int left = (box_width - width) / 2;
  const int top = (box_height - height) / 2;
  return {left, top, left + width, top + height};
}

std::optional<Rect> CropFrame(Rect drawn, const CompactRecord& record) {
  if (!record.HasCropValues()) return std::nullopt;
  const float fractions[] = {record.CropLeft, record.CropTop, record.CropRight, record.CropBottom};
  // A NaN edge has to be stopped here, since it compares false in the order test below and would
  // pass it.
  if (!std::all_of(std::begin(fractions), std::end(fractions), IsFraction)) return std::nullopt;
  if (record.CropLeft >= record.CropRight || record.CropTop >= record.CropBottom) {
    return std::nullopt;
  }
  const long double width = drawn.right - drawn.left;
  const long double height = drawn.bottom - drawn.top;
  // On a picture drawn from 23 to 313, crop edges 0.1 and 0.9 land at 52 and 284.
  return Rect{drawn.left + RoundToInt(record.CropLeft * width),
              drawn.top + RoundToInt(record.CropTop * height),
              drawn.left + RoundToInt(record.CropRight * width),
              drawn.top + RoundToInt(record.CropBottom * height)};
}

FrameColour CropFrameColour(const CompactRecord& record) {
  const std::int64_t sum =
      static_cast<std::int64_t>(record.MeanBlue) + record.MeanGreen + record.MeanRed;
  // Means of 128, 128 and 128 give 384 and black; 127, 128 and 128 give 383 and white.
  return sum > 383 ? FrameColour::kBlack : FrameColour::kWhite;
}

}  // namespace duovex
