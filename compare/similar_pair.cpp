#include "compare/similar_pair.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/error.h"

namespace duovex {

// The aspect test is defined on the x87 80-bit format; other long double formats would move
// results at the 0.1 limit.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the aspect test needs x87 extended precision");

namespace {

std::int64_t AbsDifference(std::int32_t x, std::int32_t y) {
  return std::llabs(static_cast<std::int64_t>(x) - y);
}

void RequirePositiveSize(const CompactRecord& record, const std::string& path) {
  if (record.Height <= 0 || record.Width <= 0) {
    throw FormatError("Invalid image size " + std::to_string(record.Width) + " x " +
                      std::to_string(record.Height) + " in the fingerprint of " + path);
  }
}

}  // namespace

std::int64_t MeanDistance(const CompactRecord& a, const CompactRecord& b) {
  return AbsDifference(a.MeanBlue, b.MeanBlue) + AbsDifference(a.MeanGreen, b.MeanGreen) +
         AbsDifference(a.MeanRed, b.MeanRed);
}

std::int64_t GridDistance(const CompactRecord& a, const CompactRecord& b) {
  std::int64_t sum = 0;
  if (a.Cells.Narrow() && b.Cells.Narrow()) {
    const std::uint8_t* x = a.Cells.Bytes();
    const std::uint8_t* y = b.Cells.Bytes();
    for (int k = 0; k < kCellCount; ++k) sum += AbsDifference(x[k], y[k]);
    return sum;
  }
  for (int k = 0; k < kCellCount; ++k) sum += AbsDifference(a.Cells[k], b.Cells[k]);
  return sum;
}

long double AspectDeviation(const CompactRecord& a, const CompactRecord& b) {
  return AspectDeviation(a.Width, a.Height, b.Width, b.Height);
}

long double AspectDeviation(std::int32_t width_a, std::int32_t height_a, std::int32_t width_b,
                            std::int32_t height_b) {
  // Wa x Hb is an exact integer product; everything after it is rounded step by step in 80-bit
  // extended precision, and the rounding decides cases at the limit. In exact arithmetic
  // 11 x 10 against 22 x 19 gives 0.1, but 209 / 10 = 20.9 is not representable, and the
  // rounded quotient leaves d just above 0.1L, so that pair fails; 100 x 100 against 110 x 100
  // stays exact up to the last division, whose correctly rounded 10 / 100 is 0.1L itself and
  // passes. Keep every step in long double (no double intermediates, no fused operations) so
  // that the limit cases come out the same on every build.
  const std::int64_t product = static_cast<std::int64_t>(width_a) * height_b;
  long double scaled_width = static_cast<long double>(product) / static_cast<long double>(height_a);
  long double deviation = std::fabs(scaled_width - static_cast<long double>(width_b));
  return deviation / static_cast<long double>(std::min(width_a, width_b));
}

bool SameSizes(const CompactRecord& a, const CompactRecord& b) {
  return a.FileSize == b.FileSize && a.Height == b.Height && a.Width == b.Width;
}

bool IsSimilarPair(RunObserver& observer, const WorkingSets& sets, const Settings& settings,
                   FileContents& contents, std::int32_t a, std::int32_t b) {
  observer.ProcessMessages();

  // Two files from the already scanned folders were compared in an earlier run: a run only
  // reports pairs in which at least one file is new.
  if (sets.files[a].Tag() == kTagScanned && sets.files[b].Tag() == kTagScanned) return false;

  const CompactRecord& ra = *sets.fingerprints[a];
  const CompactRecord& rb = *sets.fingerprints[b];
  const std::int64_t difference = settings.Difference;
  const std::int64_t mean_distance = MeanDistance(ra, rb);

  // Copies are similar whatever their records say (they may have been fingerprinted with other
  // options). Equal sizes only make copies possible: every uncompressed bitmap of one size has
  // the same file size, so the bytes decide.
  if (SameSizes(ra, rb) && mean_distance <= difference && contents.Same(a, b)) return true;

  RequirePositiveSize(ra, sets.files[a].path);
  RequirePositiveSize(rb, sets.files[b].path);
  if (AspectDeviation(ra, rb) > kAspectTolerance) return false;

  if (mean_distance > difference) return false;

  return GridDistance(ra, rb) <= difference * 100;
}

}  // namespace duovex
