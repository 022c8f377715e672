/*
 * Refuses pictures whose declared size or buffers exceed the limits, and reserves memory for the
 * others from the shared budget when a reservation is given.
 */
#include "image/image_limits.h"

#include "core/error.h"
#include "image/pixel_budget.h"

namespace duovex {

void CheckImageSize(std::int64_t width, std::int64_t height, const ImageLimits& limits,
                    const std::string& name) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) throw FormatError(name + ": image has no pixels (" + size + ")");
  if (width > limits.max_side || height > limits.max_side) {
    throw FormatError(name + ": image side too large (" + size + ", at most " +
                      std::to_string(limits.max_side) + ")");
  }
  // The sides are bounded by now, so with the default limits the product stays far below 64 bits.
  // 20000 x 20000 is exactly 400,000,000 and passes.
  if (width * height > limits.max_pixels) {
    throw FormatError(name + ": image too large (" + size + ", at most " +
                      std::to_string(limits.max_pixels) + " pixels)");
  }
  // Comes last, so a refused picture reserves nothing.
  if (limits.reservation != nullptr) limits.reservation->Reserve(width * height * 3);
}

void ReserveDecodeBytes(std::int64_t bytes, const ImageLimits& limits, const std::string& name,
                        std::int64_t working_bytes) {
  if (bytes > limits.max_decode_bytes) {
    throw FormatError(name + ": image too large to decode (" + std::to_string(bytes) +
                      " bytes of buffers, at most " + std::to_string(limits.max_decode_bytes) +
                      ")");
  }
  if (limits.reservation != nullptr) limits.reservation->Reserve(bytes + working_bytes);
}

}  // namespace duovex
