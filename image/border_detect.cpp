#include "image/border_detect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "image/fingerprint.h"

namespace duovex {
namespace {

using Colour = std::array<int, 3>;  // blue, green, red

// One row or column of the kept part, its pixels taken in order; which order does not matter
// to anything below, so a mirrored picture's line gives the same answers.
class Line {
 public:
  Line(const Bitmap& bitmap, bool is_row, int index, int first, int last)
      : start_(is_row ? bitmap.Pixel(first, index) : bitmap.Pixel(index, first)),
        stride_(is_row ? 3 : bitmap.RowBytes()),
        length_(last - first + 1) {}

  int Length() const { return length_; }
  const std::uint8_t* At(int k) const { return start_ + static_cast<std::size_t>(k) * stride_; }

 private:
  const std::uint8_t* start_;
  std::size_t stride_;  // bytes from one pixel of the line to the next
  int length_;
};

// Per channel the lower median of the line's values: robust against the few pixels a JPEG
// block or a speck puts off, and the same whichever way the line is walked.
Colour MedianOf(const Line& line) {
  std::array<std::array<int, 256>, 3> counts{};
  const int length = line.Length();
  for (int k = 0; k < length; ++k) {
    const std::uint8_t* pixel = line.At(k);
    for (int c = 0; c < 3; ++c) ++counts[c][pixel[c]];
  }
  const int rank = (length - 1) / 2;
  Colour median{};
  for (int c = 0; c < 3; ++c) {
    int seen = 0;
    int value = 0;
    while (seen + counts[c][value] <= rank) seen += counts[c][value++];
    median[c] = value;
  }
  return median;
}

// The number of the line's pixels with a channel more than `threshold` off the border colour,
// counted until it passes `enough`.
std::int64_t PixelsOff(const Line& line, const Colour& border, int threshold, std::int64_t enough) {
  const int length = line.Length();
  std::int64_t off = 0;
  for (int k = 0; k < length && off <= enough; ++k) {
    const std::uint8_t* pixel = line.At(k);
    if (std::abs(pixel[0] - border[0]) > threshold || std::abs(pixel[1] - border[1]) > threshold ||
        std::abs(pixel[2] - border[2]) > threshold) {
      ++off;
    }
  }
  return off;
}

std::int64_t ShareOf(const Line& line, int per_mille) {
  return std::int64_t{line.Length()} * per_mille / 1000;
}

// Whether at most `per_mille` of the line's pixels lie off the border colour by more than
// the noise, and its mean lies within `drift` of the border colour.
bool IsBorderLine(const Line& line, const Colour& border, int noise, int per_mille, int drift) {
  const std::int64_t allowed = ShareOf(line, per_mille);
  const int length = line.Length();
  std::int64_t off = 0;
  std::array<std::int64_t, 3> sums{};
  for (int k = 0; k < length; ++k) {
    const std::uint8_t* pixel = line.At(k);
    const int b = pixel[0];
    const int g = pixel[1];
    const int r = pixel[2];
    sums[0] += b;
    sums[1] += g;
    sums[2] += r;
    if (std::abs(b - border[0]) > noise || std::abs(g - border[1]) > noise ||
        std::abs(r - border[2]) > noise) {
      if (++off > allowed) return false;
    }
  }
  const std::int64_t limit = std::int64_t{length} * drift;
  for (int c = 0; c < 3; ++c) {
    if (std::llabs(sums[c] - std::int64_t{border[c]} * length) > limit) return false;
  }
  return true;
}

// Whether the line leaves the border colour by a step: enough of its pixels lie far off it.
// A frame ends in a step where the picture begins; an even sky or a dark corner of a photo
// fades, and where it fades past the noise depends on the copy (its brightness, its size,
// its compression), so a side that ends without a step is not cut at all.
bool IsStep(const Line& line, const Colour& border, int noise, const BorderTolerance& tolerance) {
  const std::int64_t needed = ShareOf(line, tolerance.step_per_mille);
  return PixelsOff(line, border, 2 * noise, needed) >= needed;
}

// A soft-edge line, as JPEG ringing and a soft edge leave them beside a frame, may have this
// many pixels per thousand off the border colour.
constexpr int kMostlyBorderPerMille = 500;

// Its mean may lie within the noise over this of the border colour: the ringing a JPEG
// leaves beside an edge swings both ways and nearly averages out, while a line that shows
// part of the picture moves the mean away.
constexpr int kSoftEdgeDriftDivisor = 2;

bool IsSoftEdgeLine(const Line& line, const Colour& border, int noise) {
  return IsBorderLine(line, border, noise, kMostlyBorderPerMille, noise / kSoftEdgeDriftDivisor);
}

enum class Side { kTop, kBottom, kLeft, kRight };

// Gives the k-th line inwards from one side of the kept part.
using LineAt = std::function<Line(int)>;

// What a scan from one line found: the border lines counted from the side, none (line `start`
// is not followed by a line of its colour) or a run of uniform lines that fades into the
// picture without a step, which no later start would turn into a border.
constexpr int kNoBorder = 0;
constexpr int kFadingRun = -1;

// The border lines from line `start` on at one noise level, or kNoBorder or kFadingRun.
int BorderLinesFrom(const LineAt& line, int start, int span, int noise,
                    const BorderTolerance& tolerance) {
  const Colour border = MedianOf(line(start));
  int count = start;
  while (count < span && IsBorderLine(line(count), border, noise, tolerance.outliers_per_mille,
                                      tolerance.mean_drift)) {
    ++count;
  }
  if (count <= start + 1) return kNoBorder;
  if (count == span) return count;
  const int soft = std::max(tolerance.soft_edge_lines, span / tolerance.soft_edge_share_divisor);
  for (int k = 0; k < soft && count < span && IsSoftEdgeLine(line(count), border, noise); ++k) {
    ++count;
  }
  for (int k = count; k < span && k < count + tolerance.step_lines; ++k) {
    if (IsStep(line(k), border, noise, tolerance)) return count;
  }
  return kFadingRun;
}

// The number of border lines at one side of the kept part, counted inwards (see
// BorderLinesFrom); the whole span when every line is border. A dark picture in a black
// frame (or a pale one in a white frame) shows its step only at a finer noise level, which is
// tried second. The border may begin up to soft_edge_lines lines in: beside a cut made in an
// earlier round those lines blend the two colours (a JPEG keeps its chroma at half
// resolution), and a picture's own outermost lines are often a resampling's blur; stepping
// over them alike at every edge keeps a picture and its framed copy cut the same way.
int BorderLinesAt(const Bitmap& bitmap, const BorderScan& kept, Side side,
                  const BorderTolerance& tolerance) {
  const bool rows = side == Side::kTop || side == Side::kBottom;
  const int outer = side == Side::kTop      ? kept.top
                    : side == Side::kBottom ? kept.bottom
                    : side == Side::kLeft   ? kept.left
                                            : kept.right;
  const int step = side == Side::kTop || side == Side::kLeft ? 1 : -1;
  const int span = rows ? kept.bottom - kept.top + 1 : kept.right - kept.left + 1;
  const int first = rows ? kept.left : kept.top;
  const int last = rows ? kept.right : kept.bottom;
  const LineAt line = [&](int k) { return Line(bitmap, rows, outer + step * k, first, last); };
  for (const int noise : {tolerance.pixel_noise, tolerance.fine_pixel_noise}) {
    for (int start = 0; start <= tolerance.soft_edge_lines && start < span; ++start) {
      const int count = BorderLinesFrom(line, start, span, noise, tolerance);
      if (count > 0) return count;
      if (count == kFadingRun) break;
    }
  }
  return 0;
}

bool KeepsEnough(int kept, int size, const BorderTolerance& tolerance) {
  return kept >= kMinimumSide &&
         std::int64_t{kept} * tolerance.least_kept_share_divisor >= std::int64_t{size};
}

float Fraction(int index, int last_index) {
  return static_cast<float>(static_cast<double>(index) / static_cast<double>(last_index));
}

}  // namespace

BorderScan DetectBorders(const Bitmap& bitmap, const BorderTolerance& tolerance) {
  const int height = bitmap.Height();
  const int width = bitmap.Width();
  BorderScan kept{.top = 0, .bottom = height - 1, .left = 0, .right = width - 1};
  if (bitmap.Empty()) return kept;
  const bool cut_rows = height >= tolerance.least_cut_side;
  const bool cut_columns = width >= tolerance.least_cut_side;
  for (int round = 0; round < tolerance.rounds; ++round) {
    // All four sides are measured on the same part before any is cut, so that no side goes
    // first: the result is the same for every flip and turn of the picture.
    BorderScan next = kept;
    if (cut_rows) {
      const int top = BorderLinesAt(bitmap, kept, Side::kTop, tolerance);
      const int bottom = BorderLinesAt(bitmap, kept, Side::kBottom, tolerance);
      const int rest = kept.bottom - kept.top + 1 - top - bottom;
      if (top + bottom > 0 && KeepsEnough(rest, height, tolerance)) {
        next.top += top;
        next.bottom -= bottom;
      }
    }
    if (cut_columns) {
      const int left = BorderLinesAt(bitmap, kept, Side::kLeft, tolerance);
      const int right = BorderLinesAt(bitmap, kept, Side::kRight, tolerance);
      const int rest = kept.right - kept.left + 1 - left - right;
      if (left + right > 0 && KeepsEnough(rest, width, tolerance)) {
        next.left += left;
        next.right -= right;
      }
    }
    if (next == kept) break;
    kept = next;
  }
  return kept;
}

void CutDetectedBorders(Bitmap& bitmap, FingerprintRecord& record) {
  const BorderScan kept = DetectBorders(bitmap);
  const int height = bitmap.Height();
  const int width = bitmap.Width();
  if (kept == BorderScan{.top = 0, .bottom = height - 1, .left = 0, .right = width - 1}) {
    WriteDefaultCrop(record);
    return;
  }
  record.CropTop = Fraction(kept.top, height - 1);
  record.CropBottom = Fraction(kept.bottom, height - 1);
  record.CropLeft = Fraction(kept.left, width - 1);
  record.CropRight = Fraction(kept.right, width - 1);
  record.CropState = kCropStateDone;

  // The kept rows move up to the top-left corner at the bitmap's own row length; Resize then
  // packs them to the kept width. Each row moves to a place before its old one, so going
  // top-down overwrites nothing still to be moved.
  const int kept_width = kept.right - kept.left + 1;
  const int kept_height = kept.bottom - kept.top + 1;
  const auto row_bytes = static_cast<std::size_t>(kept_width) * 3;
  for (int y = 0; y < kept_height; ++y) {
    std::memmove(bitmap.Row(y), bitmap.Pixel(kept.left, kept.top + y), row_bytes);
  }
  bitmap.Resize(kept_width, kept_height);
}

}  // namespace duovex
