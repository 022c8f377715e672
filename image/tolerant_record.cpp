#include "image/tolerant_record.h"

#include "image/field_cutting.h"
#include "image/fingerprint.h"

namespace duovex {

bool ComputeTolerantRecord(Bitmap& bitmap, FingerprintRecord& record) {
  return ComputeFingerprintWithCutter(bitmap, &CropUniformBorders, record);
}

}  // namespace duovex
