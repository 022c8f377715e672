#include "results/file_size_text.h"

#include <cmath>

namespace duovex {
namespace {

// "<whole>,<tenths> <unit> (<size> bytes)". The tenths digit is rounded half to even in
// extended precision; a remainder close to a whole unit rounds to 10, which is carried into the
// whole part so the text never reads "1,10 KB".
std::string WithUnit(std::int64_t size, std::int64_t unit, const char* unit_name) {
  std::int64_t whole = size / unit;
  const long double fraction = static_cast<long double>(size % unit) / unit;
  auto tenths = static_cast<std::int64_t>(std::nearbyint(fraction * 10));
  if (tenths == 10) {
    ++whole;
    tenths = 0;
  }
  return std::to_string(whole) + "," + std::to_string(tenths) + " " + unit_name + " (" +
         std::to_string(size) + " bytes)";
}

}  // namespace

std::string FormatFileSize(std::int64_t size) {
  constexpr std::int64_t kKilo = 1024;
  constexpr std::int64_t kMega = 1024 * 1024;
  if (size < kKilo) return std::to_string(size) + " bytes";
  if (size < kMega) return WithUnit(size, kKilo, "KB");
  return WithUnit(size, kMega, "MB");
}

}  // namespace duovex
