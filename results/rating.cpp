#include "results/rating.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/path_parts.h"
#include "core/working_sets.h"

namespace duovex {

// The products and quotients are specified in x87 extended precision.
static_assert(std::numeric_limits<long double>::digits == 64);

namespace {

// Square-and-multiply in extended precision; a negative exponent gives the reciprocal.
long double IntegerPower(long double base, std::int64_t exponent) {
  const bool reciprocal = exponent < 0;
  std::uint64_t remaining =
      reciprocal ? 0 - static_cast<std::uint64_t>(exponent) : static_cast<std::uint64_t>(exponent);
  long double result = 1.0L;
  long double factor = base;
  while (remaining != 0) {
    if (remaining & 1) result *= factor;
    remaining >>= 1;
    if (remaining != 0) factor *= factor;
  }
  return reciprocal ? 1.0L / result : result;
}

constexpr long double kMillion = 1000000.0L;
constexpr long double kScannedBonus = 1.0001L;

// Applies one factor: multiplied in when bigger is better, otherwise 10^6 / factor.
float ApplyFactor(float rating, long double factor, bool bigger_is_better) {
  const long double value = bigger_is_better ? rating * factor : rating * kMillion / factor;
  return static_cast<float>(value);
}

}  // namespace

long double RatingPower(long double base, long double exponent) {
  if (exponent == 0.0L) return 1.0L;
  if (base == 0.0L && exponent > 0.0L) return 0.0L;
  constexpr auto kLargestWhole = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= kLargestWhole) {
    return IntegerPower(base, static_cast<std::int64_t>(exponent));
  }
  return std::exp(exponent * std::log(base));
}

float RateFile(std::string_view path, const CompactRecord& record, std::uint32_t slot,
               const Settings& settings) {
  // H x W in 64 bits: two 32-bit dimensions cannot overflow it.
  const std::int64_t pixels = static_cast<std::int64_t>(record.Height) * record.Width;
  const std::int64_t size = record.FileSize;
  // Such records cannot come from a readable image; refusing to rate them keeps a damaged
  // record from turning the whole ordering into NaN comparisons or a division by zero.
  if (record.Height <= 0 || record.Width <= 0 || size <= 0) return 0.0f;

  const int effect = std::clamp(settings.ResolutionEffectOnRating, 0, 10);
  const long double resolution_exponent = static_cast<long double>(effect) / 10 + 0.5L;
  const long double size_exponent = static_cast<long double>(10 - effect) / 10 + 0.5L;

  float rating = AsciiUpper(ExtensionOf(path)) == ".BMP" ? 0.1f : 1.0f;
  rating = ApplyFactor(rating, RatingPower(static_cast<long double>(pixels), resolution_exponent),
                       settings.ResolutionIsGood);
  rating = ApplyFactor(rating, RatingPower(static_cast<long double>(size), size_exponent),
                       settings.FileSizeIsGood);
  if (static_cast<std::int32_t>(slot) == kTagScanned) {
    rating = static_cast<float>(rating * kScannedBonus);
  }
  return rating;
}

}  // namespace duovex
