#pragma once
// The rating of one file: a 32-bit float, higher is better, built from the file's format, its
// resolution, its file size and whether it came from an already scanned folder.

#include <cstdint>
#include <string_view>

#include "core/compact_record.h"
#include "core/settings.h"

namespace duovex {

// base ** exponent with the rules the rating depends on: exponent 0 gives 1, base 0 with a
// positive exponent gives 0, a whole-number exponent multiplies the base by itself (so an
// exponent of 1 returns the base exactly), anything else is exp(exponent * ln(base)).
long double RatingPower(long double base, long double exponent);

// `slot` is the file's value slot before rating: the source tag, or 0 after a results load.
// Every step is rounded to a 32-bit float. A record with a non-positive size or dimensions
// rates 0, the lowest possible, instead of producing NaN or infinity.
float RateFile(std::string_view path, const CompactRecord& record, std::uint32_t slot,
               const Settings& settings);

}  // namespace duovex
