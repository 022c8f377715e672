#pragma once
// A rectangle of pixels, shared by the bitmap operations and the preview boxes.

namespace duovex {

// Left, top, right, bottom; right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace duovex
