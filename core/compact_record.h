#pragma once
// The form a fingerprint record takes while it is held: the database and the run's lists keep
// one per picture, so at a million pictures its size is most of the memory a rescan needs. A
// made record's cells are channel means, 0..255, and take one byte each here (344 bytes in all
// instead of 1244); a record whose cells do not all fit (a damaged or foreign file may hold any
// value) keeps them at full width, so every record expands to exactly the bytes it was made
// from, and those are what DBase.idb, the results file and a bundle receive.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>

#include "core/fingerprint_record.h"

namespace duovex {

class CompactCells;

// A writable cell: what the non-const subscript gives, so that a cell is set as it is on the
// full record while the storage stays narrow as long as the values allow.
class CellRef {
 public:
  CellRef(CompactCells& cells, std::size_t k) : cells_(&cells), k_(k) {}
  operator std::int32_t() const;  // NOLINT(google-explicit-constructor): reads like the cell
  CellRef& operator=(std::int32_t value);
  // Copies the value, as assigning one cell of the full record to another does.
  CellRef& operator=(const CellRef& other) {
    if (&other == this) return *this;
    return *this = static_cast<std::int32_t>(other);
  }
  CellRef(const CellRef&) = default;
  ~CellRef() = default;
  CellRef& operator+=(std::int32_t value) {
    return *this = static_cast<std::int32_t>(*this) + value;
  }
  CellRef& operator-=(std::int32_t value) {
    return *this = static_cast<std::int32_t>(*this) - value;
  }
  CellRef& operator++() { return *this += 1; }
  CellRef& operator--() { return *this -= 1; }

 private:
  CompactCells* cells_;
  std::size_t k_;
};

// The 300 grid cells, in the full record's order: one byte each while every value is in
// 0..255, all 300 at full width (in a separate allocation) once one is not.
class CompactCells {
 public:
  using Wide = std::array<std::int32_t, kCellCount>;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::int32_t;

    const_iterator() = default;
    const_iterator(const CompactCells* cells, std::size_t k) : cells_(cells), k_(k) {}
    std::int32_t operator*() const { return (*cells_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++k_;
      return before;
    }
    difference_type operator-(const const_iterator& other) const {
      return static_cast<difference_type>(k_) - static_cast<difference_type>(other.k_);
    }
    bool operator==(const const_iterator& other) const { return k_ == other.k_; }

   private:
    const CompactCells* cells_ = nullptr;
    std::size_t k_ = 0;
  };
  using iterator = const_iterator;

  CompactCells() = default;
  explicit CompactCells(const Wide& cells);
  CompactCells(const CompactCells& other);
  CompactCells& operator=(const CompactCells& other);
  CompactCells(CompactCells&&) noexcept = default;
  CompactCells& operator=(CompactCells&&) noexcept = default;
  ~CompactCells() = default;

  std::int32_t operator[](std::size_t k) const { return wide_ ? (*wide_)[k] : bytes_[k]; }
  CellRef operator[](std::size_t k) { return {*this, k}; }
  static constexpr std::size_t size() { return kCellCount; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, kCellCount}; }

  void Set(std::size_t k, std::int32_t value);
  void fill(std::int32_t value);
  Wide Expanded() const;

  // Every cell in 0..255: Bytes() then holds them all; otherwise WideCells() does.
  bool Narrow() const { return !wide_; }
  const std::uint8_t* Bytes() const { return bytes_.data(); }
  const std::int32_t* WideCells() const { return wide_ ? wide_->data() : nullptr; }

  friend bool operator==(const CompactCells& a, const CompactCells& b);
  friend bool operator==(const CompactCells& a, const Wide& b) { return a.Expanded() == b; }

 private:
  void Widen();

  std::unique_ptr<Wide> wide_;
  std::array<std::uint8_t, kCellCount> bytes_{};
};

inline CellRef::operator std::int32_t() const {
  return static_cast<const CompactCells&>(*cells_)[k_];
}
inline CellRef& CellRef::operator=(std::int32_t value) {
  cells_->Set(k_, value);
  return *this;
}

// The fields of FingerprintRecord under the same names; only the cells are stored otherwise.
struct CompactRecord {
  CompactRecord() = default;
  // Packs a record; nothing of it is lost (see CompactCells).
  CompactRecord(const FingerprintRecord& full);  // NOLINT(google-explicit-constructor)
  FingerprintRecord Expand() const;
  void WriteTo(std::span<std::uint8_t, kRecordSize> out) const { Expand().WriteTo(out); }
  static CompactRecord ReadFrom(std::span<const std::uint8_t, kRecordSize> in) {
    return {FingerprintRecord::ReadFrom(in)};
  }

  // First, so that the fields below fill the tail of its storage.
  [[no_unique_address]] CompactCells Cells;
  std::int32_t Height = 0;
  std::int32_t Width = 0;
  std::int32_t MeanBlue = 0;
  std::int32_t MeanGreen = 0;
  std::int32_t MeanRed = 0;
  std::int32_t FileSize = 0;
  float CropTop = 0;
  float CropBottom = 0;
  float CropLeft = 0;
  float CropRight = 0;
  std::uint8_t CropState = 0;
  std::array<std::uint8_t, 3> Reserved{};

  static constexpr int CellIndex(int column, int row, int channel) {
    return FingerprintRecord::CellIndex(column, row, channel);
  }
  CellRef Cell(int column, int row, int channel) {
    return Cells[static_cast<std::size_t>(CellIndex(column, row, channel))];
  }
  std::int32_t Cell(int column, int row, int channel) const {
    return Cells[static_cast<std::size_t>(CellIndex(column, row, channel))];
  }
  bool HasCropValues() const { return CropState == kCropStateDone; }
};

// Records are owned by the fingerprint database; the run's fingerprint list shares them, so a
// record dropped from the database (optimisation, replacement) stays valid for the viewer and
// the results file until the run's lists let go of it.
using RecordPtr = std::shared_ptr<CompactRecord>;

// The wide pointer, the 300 bytes, and the 44 bytes of fields placed in the cells' tail.
static_assert(sizeof(CompactRecord) <= 352);

}  // namespace duovex
