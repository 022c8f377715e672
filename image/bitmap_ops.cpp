/*
 * Resamples one rectangle of a bitmap onto another in the same bitmap. CopyRect checks the source,
 * clips the destination, maps columns and rows through NearestSourceIndex, and passes the pixels
 * through a separate buffer. StretchDraw is the case where the source is the whole bitmap.
 */
#include "image/bitmap_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"

namespace duovex {
namespace {

std::string Describe(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace

// Doubling both sides keeps the half pixel in whole numbers. Shrinking 10 to 4 samples 10/8, 30/8,
// 50/8 and 70/8, that is 1, 3, 6 and 8; stretching 2 to 4 gives 0, 0, 1, 1.
int NearestSourceIndex(std::int64_t d, std::int64_t destination_size, std::int64_t source_size) {
  return static_cast<int>(((2 * d + 1) * source_size) / (2 * destination_size));
}

void CopyRect(Bitmap& bitmap, const Rect& destination, const Rect& source) {
  // Widened before subtracting, so that far apart coordinates cannot overflow an int.
  const std::int64_t dw = std::int64_t{destination.right} - destination.left;
  const std::int64_t dh = std::int64_t{destination.bottom} - destination.top;
  const std::int64_t sw = std::int64_t{source.right} - source.left;
  const std::int64_t sh = std::int64_t{source.bottom} - source.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Comes after the empty test and before clipping: an empty source never throws, while a bad one
  // throws even if no destination pixel is visible. Nothing has been written yet.
  if (source.left < 0 || source.top < 0 || source.right > bitmap.Width() ||
      source.bottom > bitmap.Height()) {
    throw Error("Source rectangle " + Describe(source) + " lies outside a bitmap of " +
                std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()));
  }

  const int x_begin = std::max(destination.left, 0);
  const int x_end = std::min(destination.right, bitmap.Width());
  const int y_begin = std::max(destination.top, 0);
  const int y_end = std::min(destination.bottom, bitmap.Height());
  if (x_begin >= x_end || y_begin >= y_end) return;

  std::vector<int> source_column(static_cast<std::size_t>(x_end - x_begin));
  for (int x = x_begin; x < x_end; ++x) {
    // Counted from the unclipped left edge, so clipping does not shift the picture. With a
    // destination of -2 to 2 and a source 4 wide, x = 0 is index 2 and samples column 2.
    source_column[x - x_begin] =
        source.left + NearestSourceIndex(x - std::int64_t{destination.left}, dw, sw);
  }

  // Gather every destination pixel first, then write them: the destination may cover parts of
  // the source that later destination pixels still have to sample.
  const std::size_t row_bytes = source_column.size() * 3;
  std::vector<std::uint8_t> gathered(row_bytes * static_cast<std::size_t>(y_end - y_begin));
  std::uint8_t* out = gathered.data();
  for (int y = y_begin; y < y_end; ++y) {
    const int source_row =
        source.top + NearestSourceIndex(y - std::int64_t{destination.top}, dh, sh);
    const std::uint8_t* in = bitmap.Row(source_row);
    for (const int column : source_column) {
      std::memcpy(out, in + static_cast<std::size_t>(column) * 3, 3);
      out += 3;
    }
  }
  const std::uint8_t* next = gathered.data();
  for (int y = y_begin; y < y_end; ++y) {
    // The gathered rows lie end to end without gaps, while the place in the bitmap is looked up
    // afresh for each row.
    std::memcpy(bitmap.Pixel(x_begin, y), next, row_bytes);
    next += row_bytes;
  }
}

void StretchDraw(Bitmap& bitmap, const Rect& destination) {
  CopyRect(bitmap, destination,
           Rect{.left = 0, .top = 0, .right = bitmap.Width(), .bottom = bitmap.Height()});
}

}  // namespace duovex
