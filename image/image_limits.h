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
  // What the buffers as large as the picture may take together while one picture is decoded
  // (its bitmap, a library's whole-picture buffers): the loading phase's pixel budget, so that
  // a picture alone, which the budget always lets through, does not go past it either.
  std::int64_t max_decode_bytes = 1'200'000'000;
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

// For a decoder that holds more than the 24-bit picture: throws FormatError naming `name` when
// `bytes` (everything it holds as large as the picture, the bitmap included) is above
// `limits.max_decode_bytes`, and otherwise reserves `bytes` and `working_bytes` in
// `limits.reservation`, if any. `working_bytes` are a few rows or one strip, reserved but not
// held against the limit, which a picture at the size limit fills with its bitmap alone.
// Called after CheckImageSize and before those buffers are allocated.
void ReserveDecodeBytes(std::int64_t bytes, const ImageLimits& limits, const std::string& name,
                        std::int64_t working_bytes = 0);

}  // namespace duovex
