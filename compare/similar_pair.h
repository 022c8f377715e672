#pragma once
// The pair test of the compare phase: decides whether two files of the run are similar enough
// to be reported, from their source tags and fingerprint records.

#include <cstdint>

#include "compare/file_contents.h"
#include "core/compact_record.h"
#include "core/run_observer.h"
#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

// |dMeanBlue| + |dMeanGreen| + |dMeanRed|. Formed in 64 bits so that a hostile record (means
// far outside 0..255, read from a results file) cannot overflow; for real records the value
// is the same as in 32 bits.
std::int64_t MeanDistance(const CompactRecord& a, const CompactRecord& b);

// Sum of |Cells(a)[k] - Cells(b)[k]| over all 300 cells, in 64 bits for the same reason.
std::int64_t GridDistance(const CompactRecord& a, const CompactRecord& b);

// d = |Wa * Hb / Ha - Wb| / min(Wa, Wb) in x87 extended precision: the width a would have at
// b's height, against b's width, relative to the narrower of the two. Not symmetric.
// Meaningful only for positive sizes (IsSimilarPair checks them first).
long double AspectDeviation(const CompactRecord& a, const CompactRecord& b);
// The same from the sizes alone, for callers that keep a compact copy of the records.
long double AspectDeviation(std::int32_t width_a, std::int32_t height_a, std::int32_t width_b,
                            std::int32_t height_b);

// The largest AspectDeviation that still passes: the extended-precision value of 0.1.
inline constexpr long double kAspectTolerance = 0.1L;

// Whether two records have the same file size, height and width: the files may be copies of one
// another, which only their bytes can tell (see FileContents).
bool SameSizes(const CompactRecord& a, const CompactRecord& b);

// Whether files a and b (indexes into the working file list and the fingerprint list) are
// similar. During the compare phase the file slots hold source tags. Lets the front end process
// pending messages first, at every call, so that the window stays alive while candidates are
// tested. Files of the same sizes and means within Difference are similar when contents says
// they hold the same bytes, whatever their cells; otherwise the full test decides. Throws
// FormatError for a record with a height or width of 0 or less when the test gets as far as the
// aspect comparison; the candidate search treats that as "not similar".
bool IsSimilarPair(RunObserver& observer, const WorkingSets& sets, const Settings& settings,
                   FileContents& contents, std::int32_t a, std::int32_t b);

}  // namespace duovex
