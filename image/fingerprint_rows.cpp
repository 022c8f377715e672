/*
 * Turns decoded rows into a fingerprint by one of three paths, picked from the border-cut flag and
 * the picture's size. The decoder's calls run Begin, then RowBuffer and EndRow for each row from
 * the top, then Finish. Grid mode adds each row to running cell sums, shrunk mode copies selected
 * pixels into a small bitmap, and whole mode keeps every row in the scratch bitmap. The first two
 * reuse a single row buffer, so a row must be consumed before the next one is written.
 */
#include "image/fingerprint_rows.h"

#include <cstring>

#include "image/bitmap_ops.h"
#include "image/field_cutting.h"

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

FingerprintRows::Mode FingerprintRows::ModeFor(bool cut_fields, int width, int height) {
  if (!cut_fields) return Mode::kGrid;
  // Both sides must exceed the limit: with cutting on, 300 x 200 is kept whole, while 300 x 201 is
  // shrunk.
  return width > kShrinkAbove && height > kShrinkAbove ? Mode::kShrunk : Mode::kWhole;
}

// Works from its arguments and the cut flag, so it does not depend on Begin. With cutting on, 4000
// x 3000 adds 12000 + 120000 bytes to the decoder's own, and 300 x 200 adds 900 * 200 = 180000.
std::int64_t FingerprintRows::ReservedBytes(int width, int height,
                                            std::int64_t decoder_bytes) const {
  const std::int64_t row = std::int64_t{width} * 3;
  switch (ModeFor(cut_fields_, width, height)) {
    case Mode::kGrid: return decoder_bytes + row;
    case Mode::kShrunk: return decoder_bytes + row + std::int64_t{kShrinkAbove} * kShrinkAbove * 3;
    case Mode::kWhole: break;
  }
  return decoder_bytes + row * height;
}

void FingerprintRows::Begin(int width, int height) {
  mode_ = ModeFor(cut_fields_, width, height);
  width_ = width;
  height_ = height;
  // Emptied first, so that the storage a previous picture left is reused without copying.
  scratch_.Resize(0, 0);
  switch (mode_) {
    case Mode::kGrid:
      grid_.Begin(width, height);
      scratch_.Resize(width, 1);
      break;
    case Mode::kShrunk:
      shrink_.Begin(width, height, shrunk_);
      scratch_.Resize(width, 1);
      break;
    case Mode::kWhole: scratch_.Resize(width, height); break;
  }
}

std::uint8_t* FingerprintRows::RowBuffer(int y) {
  return scratch_.Row(mode_ == Mode::kWhole ? y : 0);
}

void FingerprintRows::EndRow(int y) {
  if (mode_ == Mode::kGrid) grid_.AddRow(y, scratch_.Row(0));
  if (mode_ == Mode::kShrunk) shrink_.AddRow(y, scratch_.Row(0), shrunk_);
}

bool FingerprintRows::Finish(FingerprintRecord& record) {
  switch (mode_) {
    case Mode::kGrid:
      // Tested before the record is reset, which keeps it untouched on refusal.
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
  return ComputeFingerprint(scratch_, cut_fields_, record);
}

}  // namespace duovex
