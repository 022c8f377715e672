#pragma once
// The digest of a decoded picture (FileDigests::pixels): two files that decode to the same
// pixels get the same value whatever their format, a BMP and a lossless PNG of it alike.

#include <cstdint>

#include "core/bitmap.h"
#include "core/content_digest.h"
#include "image/pixel_row_sink.h"

namespace duovex {

Digest128 PixelDigestOf(const Bitmap& bitmap);

// Passes a decoder's rows on to `inner` and digests them on the way, as PixelDigestOf would
// the whole bitmap.
class PixelDigestRows final : public PixelRowSink {
 public:
  explicit PixelDigestRows(PixelRowSink& inner) : inner_(inner) {}

  std::int64_t ReservedBytes(int width, int height, std::int64_t decoder_bytes) const override {
    return inner_.ReservedBytes(width, height, decoder_bytes);
  }
  void Begin(int width, int height) override;
  std::uint8_t* RowBuffer(int y) override;
  void EndRow(int y) override;

  // The digest of the rows so far; meaningful once the last row has passed.
  Digest128 Finish() const { return stream_.Finish(); }

 private:
  PixelRowSink& inner_;
  DigestStream stream_;
  std::size_t row_bytes_ = 0;
  std::uint8_t* row_ = nullptr;
};

}  // namespace duovex
