/*
 * Keeps a record's grid cells as one byte each while they all fit in 0..255, and as a separately
 * allocated full-width array otherwise. Whether that array exists decides which form is read and
 * written. A full record converts to the compact one and back with its cell values unchanged.
 */
#include "core/compact_record.h"

#include <algorithm>

namespace duovex {
namespace {

// The cast turns negatives into huge values, so one comparison checks both ends: -1 becomes
// 4294967295 and fails.
bool FitsInByte(std::int32_t value) { return static_cast<std::uint32_t>(value) <= 255; }

}  // namespace

CompactCells::CompactCells(const Wide& cells) {
  if (std::all_of(cells.begin(), cells.end(), FitsInByte)) {
    for (std::size_t k = 0; k < kCellCount; ++k) bytes_[k] = static_cast<std::uint8_t>(cells[k]);
  } else {
    wide_ = std::make_unique<Wide>(cells);
  }
}

CompactCells::CompactCells(const CompactCells& other)
    : wide_(other.wide_ ? std::make_unique<Wide>(*other.wide_) : nullptr), bytes_(other.bytes_) {}

// The new array is allocated before anything changes, so a failed allocation leaves this object as
// it was.
CompactCells& CompactCells::operator=(const CompactCells& other) {
  if (this != &other) {
    wide_ = other.wide_ ? std::make_unique<Wide>(*other.wide_) : nullptr;
    bytes_ = other.bytes_;
  }
  return *this;
}

void CompactCells::Widen() {
  auto wide = std::make_unique<Wide>();
  for (std::size_t k = 0; k < kCellCount; ++k) (*wide)[k] = bytes_[k];
  wide_ = std::move(wide);
}

void CompactCells::Set(std::size_t k, std::int32_t value) {
  // Widening first carries the other cells over. A later small value does not narrow the cells
  // again; only replacing them whole, as fill does, can.
  if (!wide_ && !FitsInByte(value)) Widen();
  if (wide_) {
    (*wide_)[k] = value;
  } else {
    bytes_[k] = static_cast<std::uint8_t>(value);
  }
}

void CompactCells::fill(std::int32_t value) {
  Wide cells;
  cells.fill(value);
  *this = CompactCells(cells);
}

CompactCells::Wide CompactCells::Expanded() const {
  if (wide_) return *wide_;
  Wide cells;
  for (std::size_t k = 0; k < kCellCount; ++k) cells[k] = bytes_[k];
  return cells;
}

// Equality goes by value, not form: cells set to 300 and then back to 7 stay wide, yet equal
// narrow ones holding the same numbers.
bool operator==(const CompactCells& a, const CompactCells& b) {
  if (a.Narrow() && b.Narrow()) return a.bytes_ == b.bytes_;
  return a.Expanded() == b.Expanded();
}

// A field added to the records must be copied both here and in Expand, or the round trip loses it.
CompactRecord::CompactRecord(const FingerprintRecord& full)
    : Cells(full.Cells),
      Height(full.Height),
      Width(full.Width),
      MeanBlue(full.MeanBlue),
      MeanGreen(full.MeanGreen),
      MeanRed(full.MeanRed),
      FileSize(full.FileSize),
      CropTop(full.CropTop),
      CropBottom(full.CropBottom),
      CropLeft(full.CropLeft),
      CropRight(full.CropRight),
      CropState(full.CropState),
      Reserved(full.Reserved) {}

FingerprintRecord CompactRecord::Expand() const {
  FingerprintRecord full;
  full.Height = Height;
  full.Width = Width;
  full.Cells = Cells.Expanded();
  full.MeanBlue = MeanBlue;
  full.MeanGreen = MeanGreen;
  full.MeanRed = MeanRed;
  full.FileSize = FileSize;
  full.CropTop = CropTop;
  full.CropBottom = CropBottom;
  full.CropLeft = CropLeft;
  full.CropRight = CropRight;
  full.CropState = CropState;
  full.Reserved = Reserved;
  return full;
}

}  // namespace duovex
