#include "compare/packed_grid.h"

namespace duovex {

namespace {

// A fixed-length loop of this shape is what the compiler turns into sums of absolute
// differences on whole vectors (psadbw on x86, uabal on ARM); the early exit sits between
// blocks, so each block's loop stays branch-free.
template <int kLength>
std::uint32_t SumOfAbsoluteDifferences(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint32_t sum = 0;
  for (int k = 0; k < kLength; ++k) {
    const int difference = static_cast<int>(a[k]) - static_cast<int>(b[k]);
    sum += static_cast<std::uint32_t>(difference < 0 ? -difference : difference);
  }
  return sum;
}

constexpr int kBlock = 64;
constexpr int kFullBlocks = kPackedGridSize / kBlock;
constexpr int kTail = kPackedGridSize - kFullBlocks * kBlock;
static_assert(kTail > 0 && kTail < kBlock && kTail % 16 == 0);

}  // namespace

bool PackGrid(const FingerprintRecord& record, PackedGrid& grid) {
  // Unsigned, a negative cell reads as a huge value too; no branch, so the loop vectorises.
  std::uint32_t out_of_range = 0;
  for (int k = 0; k < kCellCount; ++k) {
    const auto cell = static_cast<std::uint32_t>(record.Cells[k]);
    out_of_range |= cell > 255 ? 1u : 0u;
    grid[k] = static_cast<std::uint8_t>(cell);
  }
  for (int k = kCellCount; k < kPackedGridSize; ++k) grid[k] = 0;
  return out_of_range == 0;
}

bool PackedGridWithin(const std::uint8_t* a, const std::uint8_t* b, std::int64_t limit) {
  // Every term is non-negative, so a partial sum above the limit decides the test.
  std::int64_t sum = 0;
  for (int block = 0; block < kFullBlocks; ++block) {
    sum += SumOfAbsoluteDifferences<kBlock>(a + block * kBlock, b + block * kBlock);
    if (sum > limit) return false;
  }
  sum += SumOfAbsoluteDifferences<kTail>(a + kFullBlocks * kBlock, b + kFullBlocks * kBlock);
  return sum <= limit;
}

}  // namespace duovex
