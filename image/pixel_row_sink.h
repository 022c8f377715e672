#pragma once
// A picture handed over row by row as a decoder produces it, for a consumer that needs no
// whole bitmap (the fingerprint grid sums rows as they pass).

#include <cstdint>

namespace duovex {

class PixelRowSink {
 public:
  virtual ~PixelRowSink() = default;

  // The pixel bytes to reserve for a picture of `width` x `height` whose rows go through this
  // sink, where the decoder adds `decoder_bytes` of its own (a progressive JPEG's coefficients).
  virtual std::int64_t ReservedBytes(int width, int height, std::int64_t decoder_bytes) const = 0;
  // The picture's size, once it has passed the checks and before any row.
  virtual void Begin(int width, int height) = 0;
  // Where row `y` (width * 3 bytes: blue, green, red) is to be written; rows come top down.
  virtual std::uint8_t* RowBuffer(int y) = 0;
  // Row `y` holds its pixels.
  virtual void EndRow(int y) = 0;
};

}  // namespace duovex
