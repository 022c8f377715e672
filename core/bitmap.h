#pragma once
// A 24-bit pixel grid: rows of blue, green, red bytes, row 0 on top. The neutral picture type
// that decoders produce, the fingerprint reads and the previews draw. Operations beyond size
// and row access (stretching, copying rectangles) live in image/.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duovex {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height) { Resize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 3; }

  std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * RowBytes(); }
  const std::uint8_t* Row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * RowBytes();
  }
  std::uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * 3; }
  const std::uint8_t* Pixel(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * 3; }
  void SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::uint8_t* p = Pixel(x, y);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
  }

  // Resizes anchored at the top-left corner: pixels inside both sizes keep their place,
  // pixels the old size did not cover become white. Negative sizes count as 0.
  void Resize(int width, int height);
  void SetHeight(int height) { Resize(width_, height); }
  void SetWidth(int width) { Resize(width, height_); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace duovex
