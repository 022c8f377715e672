#include "compare/byte_grid.h"

#include <algorithm>

namespace duovex {

namespace {

// A fixed-length, branch-free loop: the compiler turns it into whole-vector subtractions,
// absolute values and additions. Cells in 0..255 keep every term and sum far inside 32 bits.
template <int kLength, typename Cell>
std::int32_t SumOfAbsoluteDifferences(const Cell* a, const Cell* b) {
  std::int32_t sum = 0;
  for (int k = 0; k < kLength; ++k) {
    const std::int32_t difference = std::int32_t{a[k]} - std::int32_t{b[k]};
    sum += difference < 0 ? -difference : difference;
  }
  return sum;
}

constexpr int kBlock = 60;
static_assert(kCellCount % kBlock == 0 && kBlock % 4 == 0);

// Packed blocks are a multiple of the vector width, so the loops have no remainder to finish
// one by one; the padding bytes are zero in both grids and add nothing.
constexpr int kPackedBlock = 64;
static_assert(kPackedGridBytes % kPackedBlock == 0 && kPackedGridBytes >= kCellCount);

std::int32_t PackedSumOfAbsoluteDifferences(const std::uint8_t* a, const std::uint8_t* b) {
  std::int32_t sum = 0;
  for (int k = 0; k < kPackedBlock; ++k) {
    const std::int32_t difference = std::int32_t{a[k]} - std::int32_t{b[k]};
    sum += difference < 0 ? -difference : difference;
  }
  return sum;
}

// Sum of |a[j] - b[j]| for j in kFrom..kTo - 1. The summary's twelve entries are summed as
// eight, which fill a vector of 32-bit lanes twice without a remainder, and four.
template <std::size_t kFrom, std::size_t kTo>
std::int32_t SummaryPart(const GridSummary& a, const GridSummary& b) {
  std::int32_t sum = 0;
  for (std::size_t j = kFrom; j < kTo; ++j) {
    const std::int32_t d = static_cast<std::int32_t>(a[j]) - static_cast<std::int32_t>(b[j]);
    sum += d < 0 ? -d : d;
  }
  return sum;
}
static_assert(std::tuple_size_v<GridSummary> == 12);

}  // namespace

bool CellsFitInByte(const CompactRecord& record) {
  if (record.Cells.Narrow()) return true;
  // Unsigned, a negative cell reads as a huge value too; no branch, so the loop vectorises.
  std::uint32_t out_of_range = 0;
  const std::int32_t* cells = record.Cells.WideCells();
  for (int k = 0; k < kCellCount; ++k)
    out_of_range |= static_cast<std::uint32_t>(cells[k]) > 255 ? 1u : 0u;
  return out_of_range == 0;
}

GridSummary SummariseGrid(const CompactRecord& record) {
  GridSummary summary{};
  for (int column = 0; column < kGridBands; ++column) {
    for (int row = 0; row < kGridBands; ++row) {
      const int quadrant = (column < kGridBands / 2 ? 0 : 1) + (row < kGridBands / 2 ? 0 : 2);
      for (int channel = 0; channel < 3; ++channel) {
        summary[quadrant * 3 + channel] +=
            static_cast<std::uint16_t>(record.Cell(column, row, channel));
      }
    }
  }
  return summary;
}

GridBalances BalancesOf(const GridSummary& summary) {
  // Quadrant 0 is top left, 1 top right, 2 bottom left, 3 bottom right.
  GridBalances balances;
  for (int channel = 0; channel < 3; ++channel) {
    const std::int32_t q0 = summary[channel];
    const std::int32_t q1 = summary[3 + channel];
    const std::int32_t q2 = summary[6 + channel];
    const std::int32_t q3 = summary[9 + channel];
    balances.left_right += q0 + q2 - q1 - q3;
    balances.top_bottom += q0 + q1 - q2 - q3;
  }
  return balances;
}

std::int32_t SummaryDistance(const GridSummary& a, const GridSummary& b) {
  return SummaryPart<0, 8>(a, b) + SummaryPart<8, 12>(a, b);
}

namespace {

template <typename Cell>
bool CellsWithin(const Cell* a, const Cell* b, std::int64_t limit) {
  // Every term is non-negative, so a partial sum above the limit decides the test.
  std::int64_t sum = 0;
  for (int start = 0; start < kCellCount; start += kBlock) {
    sum += SumOfAbsoluteDifferences<kBlock>(a + start, b + start);
    if (sum > limit) return false;
  }
  return true;
}

}  // namespace

bool ByteCellsWithin(const CompactRecord& a, const CompactRecord& b, std::int64_t limit) {
  if (a.Cells.Narrow() && b.Cells.Narrow()) {
    return CellsWithin(a.Cells.Bytes(), b.Cells.Bytes(), limit);
  }
  return CellsWithin(a.Cells.Expanded().data(), b.Cells.Expanded().data(), limit);
}

void PackGrid(const CompactRecord& record, std::uint8_t* out) {
  if (record.Cells.Narrow()) {
    std::copy_n(record.Cells.Bytes(), kCellCount, out);
  } else {
    for (int k = 0; k < kCellCount; ++k) out[k] = static_cast<std::uint8_t>(record.Cells[k]);
  }
  std::fill(out + kCellCount, out + kPackedGridBytes, std::uint8_t{0});
}

bool PackedCellsWithin(const std::uint8_t* a, const std::uint8_t* b, std::int64_t limit) {
  std::int64_t sum = 0;
  for (int start = 0; start < kPackedGridBytes; start += kPackedBlock) {
    sum += PackedSumOfAbsoluteDifferences(a + start, b + start);
    if (sum > limit) return false;
  }
  return true;
}

}  // namespace duovex
