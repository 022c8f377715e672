#include "image/fingerprint_rows.h"

#include <cstring>

#include "image/bitmap_ops.h"
#include "image/field_cutting.h"
#include "image/tolerant_record.h"

namespace duovex {
void GridRowSums::Begin(int width, int height) {
  row_ = BandBoundariesOf(height);
  column_ = BandBoundariesOf(width);
  band_ = 0;
  sums_ = {};
}

// The band index only moves forward, so rows must come in increasing y until the next Begin. Rows
// at or past the last boundary are ignored.
void GridRowSums::AddRow(int y, const std::uint8_t* bgr) {
  while (band_ < kGridBands && y >= row_[band_ + 1]) ++band_;
  if (band_ == kGridBands) return;
  ChannelSums* sums = &sums_[static_cast<std::size_t>(band_) * kGridBands];
  for (int i = 0; i < kGridBands; ++i) {
    const auto width = static_cast<std::size_t>(column_[i + 1] - column_[i]);
    AddPixels(bgr + static_cast<std::size_t>(column_[i]) * 3, width, sums[i]);
  }
}

void GridRowSums::Finish(FingerprintRecord& record) const {
  std::array<std::int64_t, 3> channel_totals{};
  for (int j = 0; j < kGridBands; ++j) {
    for (int i = 0; i < kGridBands; ++i) {
      // One factor is widened first, so the product is computed in 64 bits.
      const std::int64_t area = std::int64_t{column_[i + 1] - column_[i]} * (row_[j + 1] - row_[j]);
      WriteCellMeans(sums_[static_cast<std::size_t>(j) * kGridBands + i], area, i, j,
                     channel_totals, record);
    }
  }
  WriteOverallMeans(channel_totals, record);
}

void ShrunkRows::Begin(int width, int height, Bitmap& shrunk) {
  shrunk.Resize(kShrinkAbove, kShrinkAbove);
  source_column_.resize(kShrunkPicture);
  source_row_.resize(kShrunkPicture);
  for (int d = 0; d < kShrunkPicture; ++d) {
    source_column_[d] = NearestSourceIndex(d, kShrunkPicture, width);
    source_row_[d] = NearestSourceIndex(d, kShrunkPicture, height);
  }
  next_row_ = 0;
}

void ShrunkRows::AddRow(int y, const std::uint8_t* bgr, Bitmap& shrunk) {
  // Row and column 199 are the picture's own pixels, outside the scaled copy.
  if (y < kShrinkAbove) std::memcpy(shrunk.Pixel(kShrunkPicture, y), bgr + kShrunkPicture * 3, 3);
  if (y == kShrunkPicture) std::memcpy(shrunk.Row(y), bgr, kShrinkAbove * 3);
  // A source row may serve several shrunk rows, or none. The match is by equality, so if a needed
  // row were skipped, every later shrunk row would stay unfilled.
  for (; next_row_ < kShrunkPicture && source_row_[next_row_] == y; ++next_row_) {
    std::uint8_t* out = shrunk.Row(next_row_);
    for (const int column : source_column_) {
      std::memcpy(out, bgr + static_cast<std::size_t>(column) * 3, 3);
      out += 3;
    }
  }
}

bool ComputeCutFingerprintOf(const Bitmap& bitmap, FingerprintRecord& record) {
  if (bitmap.Width() <= kShrinkAbove || bitmap.Height() <= kShrinkAbove) {
    Bitmap copy = bitmap;
    return ComputeFingerprint(copy, true, record);
  }
  // As the streaming path does it: the shrunk copy is not shrunk again, so its cut and grid
  // are the whole picture's; only the stored size is the picture's own.
  Bitmap shrunk;
  ShrunkRows shrink;
  shrink.Begin(bitmap.Width(), bitmap.Height(), shrunk);
  for (int y = 0; y < bitmap.Height(); ++y) shrink.AddRow(y, bitmap.Row(y), shrunk);
  if (!ComputeFingerprint(shrunk, true, record)) return false;
  record.Height = bitmap.Height();
  record.Width = bitmap.Width();
  return true;
}

FingerprintRows::Mode FingerprintRows::ModeFor(bool cut_fields, int width, int height) {
  if (!cut_fields) return Mode::kGrid;
  // Both sides must exceed the limit: with cutting on, 300 x 200 is kept whole, while 300 x 201 is
  // shrunk.
  return width > kShrinkAbove && height > kShrinkAbove ? Mode::kShrunk : Mode::kWhole;
}

std::int64_t FingerprintRows::ReservedBytes(int width, int height,
                                            std::int64_t decoder_bytes) const {
  const std::int64_t row = std::int64_t{width} * 3;
  const std::int64_t rows = keep_whole_ ? row * height : row;
  switch (ModeFor(cut_fields_, width, height)) {
    case Mode::kGrid: return decoder_bytes + rows;
    case Mode::kShrunk: return decoder_bytes + rows + std::int64_t{kShrinkAbove} * kShrinkAbove * 3;
    case Mode::kWhole: break;
  }
  // The cut record of a kept picture is taken from a copy of it (ComputeCutFingerprintOf).
  return decoder_bytes + (keep_whole_ ? 2 : 1) * row * height;
}

void FingerprintRows::Begin(int width, int height) {
  mode_ = ModeFor(cut_fields_, width, height);
  width_ = width;
  height_ = height;
  // Emptied first, so that the storage a previous picture left is reused without copying.
  scratch_.Resize(0, 0);
  if (mode_ == Mode::kGrid) grid_.Begin(width, height);
  if (mode_ == Mode::kShrunk) shrink_.Begin(width, height, shrunk_);
  scratch_.Resize(width, KeepsWhole() ? height : 1);
}

std::uint8_t* FingerprintRows::RowBuffer(int y) { return scratch_.Row(KeepsWhole() ? y : 0); }

void FingerprintRows::EndRow(int y) {
  const std::uint8_t* row = RowBuffer(y);
  if (mode_ == Mode::kGrid) grid_.AddRow(y, row);
  if (mode_ == Mode::kShrunk) shrink_.AddRow(y, row, shrunk_);
}

bool FingerprintRows::Finish(FingerprintRecord& record) {
  switch (mode_) {
    case Mode::kGrid:
      if (width_ < kMinimumSide || height_ < kMinimumSide) return false;
      record = FingerprintRecord{};
      record.Height = height_;
      record.Width = width_;
      grid_.Finish(record);
      return true;
    case Mode::kShrunk:
      // The shrunk bitmap is not shrunk again (200 is not above 200), so the cut and the grid
      // are the ones the whole picture would get; only the stored size is the picture's.
      if (!ComputeFingerprint(shrunk_, true, record)) return false;
      record.Height = height_;
      record.Width = width_;
      return true;
    case Mode::kWhole: break;
  }
  // The tolerant record still needs the picture as it was decoded.
  if (keep_whole_) return ComputeCutFingerprintOf(scratch_, record);
  return ComputeFingerprint(scratch_, cut_fields_, record);
}

bool FingerprintRows::FinishTolerant(FingerprintRecord& record) {
  return ComputeTolerantRecord(scratch_, record);
}

}  // namespace duovex
