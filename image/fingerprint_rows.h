#pragma once
// The fingerprint of a picture taken from its rows as the decoder hands them over, so that a
// large photo never needs a whole bitmap: with border cutting off the grid cells are summed
// row by row; with cutting on, a picture larger than 200 x 200 keeps only the 200 x 200 copy
// the border cut shrinks it to. The values are exactly ComputeFingerprint's on the whole
// bitmap.

#include <array>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"
#include "core/fingerprint_record.h"
#include "image/channel_sums.h"
#include "image/fingerprint.h"
#include "image/pixel_row_sink.h"

namespace duovex {

// The 10 x 10 grid summed from rows arriving top down.
class GridRowSums {
 public:
  void Begin(int width, int height);
  void AddRow(int y, const std::uint8_t* bgr);
  // Writes the cells and the three overall means, as ComputeFingerprint rounds them.
  void Finish(FingerprintRecord& record) const;

 private:
  BandBoundaries row_{};
  BandBoundaries column_{};
  int band_ = 0;                                             // the row band of the next row
  std::array<ChannelSums, kGridBands * kGridBands> sums_{};  // [row band][column band]
};

// The nearest-neighbour shrink of CropUniformBorders (the picture scaled into the top-left
// 199 x 199 pixels of a 200 x 200 bitmap whose last row and column keep the picture's own
// pixels there) built from rows arriving top down.
class ShrunkRows {
 public:
  void Begin(int width, int height, Bitmap& shrunk);
  void AddRow(int y, const std::uint8_t* bgr, Bitmap& shrunk);

 private:
  std::vector<int> source_column_;
  std::vector<int> source_row_;
  int next_row_ = 0;  // the next shrunk row to fill
};

// The record ComputeFingerprint(copy of bitmap, true, record) gives, leaving `bitmap` as it
// is: a picture over 200 x 200 is cut through its 200 x 200 shrunk copy alone, as the cut
// itself would shrink it, a smaller one through a copy.
bool ComputeCutFingerprintOf(const Bitmap& bitmap, FingerprintRecord& record);

// Decoded rows to a fingerprint. `scratch` is a worker's reused bitmap: the row buffer while
// streaming, the whole picture when cutting needs it (cutting on, a side of 200 or less) or
// `keep_whole` asks for it (the tolerant record is made from the whole picture, FinishTolerant).
class FingerprintRows final : public PixelRowSink {
 public:
  FingerprintRows(bool cut_fields, Bitmap& scratch, bool keep_whole = false)
      : cut_fields_(cut_fields), keep_whole_(keep_whole), scratch_(scratch) {}

  std::int64_t ReservedBytes(int width, int height, std::int64_t decoder_bytes) const override;
  void Begin(int width, int height) override;
  std::uint8_t* RowBuffer(int y) override;
  void EndRow(int y) override;

  // After the last row. False, leaving `record` untouched, when a side is below 10 pixels.
  bool Finish(FingerprintRecord& record);
  // After Finish, with `keep_whole`: the tolerant record of the whole picture
  // (ComputeTolerantRecord), which may change the kept picture.
  bool FinishTolerant(FingerprintRecord& record);

 private:
  enum class Mode { kGrid, kShrunk, kWhole };
  static Mode ModeFor(bool cut_fields, int width, int height);

  // Whether row y lands at its own place in scratch_ rather than in its first row.
  bool KeepsWhole() const { return keep_whole_ || mode_ == Mode::kWhole; }

  const bool cut_fields_;
  const bool keep_whole_;
  Bitmap& scratch_;
  Mode mode_ = Mode::kGrid;
  int width_ = 0;
  int height_ = 0;
  GridRowSums grid_;
  ShrunkRows shrink_;
  Bitmap shrunk_;
};

}  // namespace duovex
