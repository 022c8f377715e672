/*
 * Passes the border cutter into the fingerprint computation as a callback and returns its result.
 */
#include "image/tolerant_record.h"

#include "image/border_detect.h"
#include "image/fingerprint.h"

namespace duovex {

bool ComputeTolerantRecord(Bitmap& bitmap, FingerprintRecord& record) {
  return ComputeFingerprintWithCutter(bitmap, &CutDetectedBorders, record);
}

}  // namespace duovex
