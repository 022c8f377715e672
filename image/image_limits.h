#pragma once
// Size limits that every decoder checks against the declared size of an image before it
// allocates anything for the pixels, so a forged header cannot ask for gigabytes.

#include <cstdint>
#include <string>

namespace duovex {

class PixelReservation;  // image/pixel_budget.h
struct Digest128;        // core/content_digest.h

struct ImageLimits {
  std::int64_t max_side = 65535;
  std::int64_t max_pixels = 400'000'000;
  // When set, the picture's pixels are reserved here once its size has passed the checks,
  // which may wait for other workers to give theirs back.
  PixelReservation* reservation = nullptr;
  // When set, receives the digest of the file's bytes as they were read for decoding, so a
  // caller that wants it needs no second read.
  Digest128* content_digest = nullptr;
};

// Throws FormatError naming `name` when a side is not positive, a side is above the limit or
// the area is above the limit. Takes 64-bit sizes so that header fields need no prior cast.
// Then reserves the 24-bit pixels in `limits.reservation`, if any.
void CheckImageSize(std::int64_t width, std::int64_t height, const ImageLimits& limits,
                    const std::string& name);

}  // namespace duovex
