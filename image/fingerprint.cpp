#include "image/fingerprint.h"

namespace duovex {

bool ComputeFingerprint(Toolkit& toolkit, Bitmap& bitmap, bool cut_fields,
                        FingerprintRecord& record) {
  // Placeholder until the fingerprint computation lands.
  (void)toolkit, (void)bitmap, (void)cut_fields;
  record = FingerprintRecord{};
  return false;
}

}  // namespace duovex
