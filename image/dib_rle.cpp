// Run-length encoded DIB pixels. Rows are stored bottom-up; escapes end a row, end the image,
// or move the pen. Pixels that the runs never reach keep palette entry 0, the value a
// zero-filled pixel buffer gives them. Every run and move is checked against the row and the
// image, and the data must hold the whole stream.

#include <cstring>

#include "image/dib_decoder.h"

namespace duovex {
namespace {

class RlePen {
 public:
  RlePen(const ByteReader& in, const DibHeader& header, Bitmap& bitmap)
      : in_(in), palette_(header.palette), bitmap_(bitmap) {}

  bool Done() const { return y_ >= bitmap_.Height(); }

  // Makes room for `count` pixels in the current row.
  void Reserve(std::uint32_t count) {
    if (Done()) in_.Fail("run-length data past the image");
    if (count > static_cast<std::uint32_t>(bitmap_.Width() - x_)) {
      in_.Fail("run-length data past the row");
    }
  }
  void Put(std::size_t index) {
    if (index >= palette_.size()) in_.Fail("palette index past the palette");
    std::memcpy(bitmap_.Pixel(x_, bitmap_.Height() - 1 - y_), palette_[index].data(), 3);
    ++x_;
  }
  void EndLine() {
    if (Done()) in_.Fail("run-length data past the image");
    x_ = 0;
    ++y_;
  }
  void Move(std::uint32_t dx, std::uint32_t dy) {
    if (dx > static_cast<std::uint32_t>(bitmap_.Width() - x_) ||
        dy > static_cast<std::uint32_t>(bitmap_.Height() - y_)) {
      in_.Fail("run-length move past the image");
    }
    x_ += static_cast<int>(dx);
    y_ += static_cast<int>(dy);
    if (Done() && x_ != 0) in_.Fail("run-length move past the image");
  }

 private:
  const ByteReader& in_;
  const std::vector<std::array<std::uint8_t, 3>>& palette_;
  Bitmap& bitmap_;
  int x_ = 0;
  int y_ = 0;  // counted from the bottom row
};

void FillWithFirstEntry(const DibHeader& header, Bitmap& bitmap) {
  const auto& colour = header.palette.front();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) std::memcpy(row + 3 * x, colour.data(), 3);
  }
}

}  // namespace

void DecodeDibRle(const ByteReader& in, std::uint64_t offset, const DibHeader& header,
                  Bitmap& bitmap) {
  const bool four_bits = header.compression == kDibRle4;
  FillWithFirstEntry(header, bitmap);
  RlePen pen(in, header, bitmap);
  std::uint64_t at = offset;
  in.Require(at, 0, "pixel data");
  while (true) {
    if (at + 2 > in.size()) {
      // Some writers stop after the last row without the end-of-image escape.
      if (pen.Done()) return;
      in.Fail("truncated file (run-length data)");
    }
    const std::uint8_t count = in.U8(at, "run");
    const std::uint8_t value = in.U8(at + 1, "run");
    at += 2;
    if (count > 0) {
      pen.Reserve(count);
      for (unsigned i = 0; i < count; ++i) {
        pen.Put(four_bits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
      continue;
    }
    switch (value) {
      case 0: pen.EndLine(); break;
      case 1: return;
      case 2:
        pen.Move(in.U8(at, "move"), in.U8(at + 1, "move"));
        at += 2;
        break;
      default: {
        // A literal run of `value` indexes, padded to an even number of bytes.
        const std::uint64_t bytes = four_bits ? (value + 1u) / 2 : value;
        const auto literal = in.Bytes(at, bytes, "run-length data");
        pen.Reserve(value);
        for (unsigned i = 0; i < value; ++i) {
          const std::uint8_t byte = literal[four_bits ? i / 2 : i];
          pen.Put(four_bits ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
        }
        at += bytes + bytes % 2;
        break;
      }
    }
  }
}

}  // namespace duovex
