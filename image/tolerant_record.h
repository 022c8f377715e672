#pragma once
// The second record a file gets with tolerant matching on: the one the tolerant pass compares,
// taken from the same decoded picture as the file's own record but with its borders cut, so
// that a copy in a frame shows the picture inside. The file's own record, which the default
// search compares and the database files hold, is never changed by it.

#include "core/bitmap.h"
#include "core/fingerprint_record.h"

namespace duovex {

// Fills `record` from the whole decoded picture, cut to the part DetectBorders keeps on all
// four sides; the picture may change (the cut works in place).
// False, leaving both untouched, when a side is below 10 pixels. Every decoding path makes
// the record here and nowhere else, so one line decides which cut the tolerant pass sees.
bool ComputeTolerantRecord(Bitmap& bitmap, FingerprintRecord& record);

}  // namespace duovex
