#pragma once
// Fast forms of the grid test for the compare phase. Computed records hold cell values 0..255;
// for two such records the grid distance fits in 32 bits and can be summed in vector lanes,
// and a coarse summary of each grid gives a lower bound of the distance that rules out most
// unrelated pictures without reading their cells. A record whose cells leave that range (only a
// results file can supply one) gets neither and is tested with GridDistance.

#include <array>
#include <cstdint>

#include "core/compact_record.h"

namespace duovex {

// Whether every cell lies in 0..255.
bool CellsFitInByte(const CompactRecord& record);

// The sums of each channel over the four quadrants of the grid (5 x 5 cells each). Needs
// CellsFitInByte(record).
using GridSummary = std::array<std::uint16_t, 12>;
GridSummary SummariseGrid(const CompactRecord& record);

// Two signed sums of a summary: the left half of the grid minus the right half, and the top
// half minus the bottom half, over the three channels. Each summary entry counts once, with a
// sign, so the difference of two summaries' balances is never more than their SummaryDistance.
struct GridBalances {
  std::int32_t left_right = 0;
  std::int32_t top_bottom = 0;
};
inline constexpr std::int32_t kMaxBalance = 2 * 3 * 25 * 255;  // |balance| never exceeds it
GridBalances BalancesOf(const GridSummary& summary);

// Sum of |a[j] - b[j]| over the summaries. Never more than the grid distance of the records
// they summarise (the difference of two sums is at most the sum of the cell differences), so a
// value above the limit decides the grid test without the cells.
std::int32_t SummaryDistance(const GridSummary& a, const GridSummary& b);

// GridDistance(a, b) <= limit for two records whose cells fit in a byte, summed in blocks the
// compiler vectorises, stopping once a partial sum passes the limit.
bool ByteCellsWithin(const CompactRecord& a, const CompactRecord& b, std::int64_t limit);

// A grid packed one byte per cell, padded with zeros to a whole number of blocks; costs a
// quarter of the record's cells to read. Needs CellsFitInByte(record).
inline constexpr int kPackedGridBytes = 320;
void PackGrid(const CompactRecord& record, std::uint8_t* out);

// ByteCellsWithin on two packed grids: the same answer, in vector lanes of 16 bytes.
bool PackedCellsWithin(const std::uint8_t* a, const std::uint8_t* b, std::int64_t limit);

}  // namespace duovex
