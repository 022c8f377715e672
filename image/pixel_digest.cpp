#include "image/pixel_digest.h"

namespace duovex {
namespace {

void BeginPicture(DigestStream& stream, int width, int height) {
  stream.UpdateLe32(static_cast<std::uint32_t>(width));
  stream.UpdateLe32(static_cast<std::uint32_t>(height));
}

}  // namespace

Digest128 PixelDigestOf(const Bitmap& bitmap) {
  DigestStream stream;
  BeginPicture(stream, bitmap.Width(), bitmap.Height());
  // The rows lie one after the other without padding: one update takes them all.
  if (!bitmap.Empty()) {
    stream.Update(bitmap.Row(0), bitmap.RowBytes() * static_cast<std::size_t>(bitmap.Height()));
  }
  return stream.Finish();
}

void PixelDigestRows::Begin(int width, int height) {
  inner_.Begin(width, height);
  BeginPicture(stream_, width, height);
  row_bytes_ = static_cast<std::size_t>(width) * 3;
}

std::uint8_t* PixelDigestRows::RowBuffer(int y) {
  row_ = inner_.RowBuffer(y);
  return row_;
}

void PixelDigestRows::EndRow(int y) {
  // Digested before the inner sink sees the row: it may reuse the buffer once told.
  if (row_ != nullptr) stream_.Update(row_, row_bytes_);
  inner_.EndRow(y);
}

}  // namespace duovex
