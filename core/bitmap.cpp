#include "core/bitmap.h"

#include <algorithm>
#include <cstring>

namespace duovex {

void Bitmap::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  // With nothing to keep, the storage already held is reused: a decoder filling one bitmap
  // after another then touches no fresh pages.
  if (width == 0 || height == 0 || Empty()) {
    pixels_.assign(static_cast<std::size_t>(width) * 3 * height, 0xFF);
    width_ = width;
    height_ = height;
    return;
  }
  const std::size_t new_row = static_cast<std::size_t>(width) * 3;
  if (width <= width_ && height <= height_) {
    // Shrinking keeps the storage, which a worker's reused bitmap wants again for the next
    // picture after the border cut has shrunk it. Each kept row moves to its new place, never
    // after its old one, so going top to bottom overwrites nothing still to be moved.
    for (int y = 1; y < height && new_row != RowBytes(); ++y) {
      std::memmove(pixels_.data() + y * new_row, Row(y), new_row);
    }
    pixels_.resize(new_row * height);
    width_ = width;
    height_ = height;
    return;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 3 * height, 0xFF);
  const std::size_t keep = std::min(new_row, RowBytes());
  const int rows = std::min(height, height_);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(pixels.data() + y * new_row, Row(y), keep);
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

}  // namespace duovex
