#pragma once
// The innermost loop of the compare phase: one index list scanned for the entries that lie in a
// position window, have means within Difference of the current file's and are not ruled out by
// the screen. At a million files a file's lists hold over a hundred entries of its window, and
// only one in fifty passes, so the entries are tested four at a time (plain vector arithmetic
// that the compiler maps to whatever SIMD the target has) and only a group with a passing entry
// takes a branch into scalar code.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compare/mean_index.h"

namespace duovex {

// Entries past the last that a scan may read (and ignores); arrays scanned by ScanList carry
// this many more elements.
inline constexpr std::size_t kScanPadding = 3;

// Each entry carries a screen of 32 bits: the two balances of its grid's summary (left minus
// right and top minus bottom, see BalancesOf), offset to be unsigned and counted in coarse
// units, in bits 0-11 and 12-23 (kNoBalance in both for a grid without a summary), and a hash of
// file size, height and width in bits 24-31. Balances that lie more than the balance limit apart
// rule a candidate out, unless either side has none or the hashes are equal (equal sizes pair
// whatever the grids hold).
inline constexpr std::uint32_t kNoBalance = 0xFFF;
inline std::uint32_t MakeScreen(std::uint32_t left_right, std::uint32_t top_bottom,
                                std::uint32_t size_hash) {
  return (left_right & 0xFFF) | (top_bottom & 0xFFF) << 12 | size_hash << 24;
}

struct ListScanQuery {
  std::int32_t after = 0;   // positions greater than this ...
  std::int32_t before = 0;  // ... and less than this
  std::uint32_t means = 0;  // PackMeans of the current file
  std::int32_t difference = 0;
  std::uint32_t screen = 0;         // the current file's
  std::uint32_t balance_limit = 0;  // in the screen's units
};

// The scan's arrays, in index order: positions ascend within each list.
struct ListScanArrays {
  const std::int32_t* positions = nullptr;
  const std::uint32_t* means = nullptr;
  const std::uint32_t* screens = nullptr;
};

// Whether one entry passes; ScanList's reference.
inline bool EntryPasses(const ListScanArrays& arrays, std::int32_t k, const ListScanQuery& query) {
  const std::int32_t position = arrays.positions[k];
  if (position <= query.after || position >= query.before) return false;
  if (PackedMeanDistance(arrays.means[k], query.means) > query.difference) return false;
  const std::uint32_t other = arrays.screens[k];
  const auto near = [&](int shift) {
    const std::uint32_t a = other >> shift & 0xFFF;
    const std::uint32_t b = query.screen >> shift & 0xFFF;
    return (a > b ? a - b : b - a) <= query.balance_limit;
  };
  return (near(0) && near(12)) || (query.screen & 0xFFF) == kNoBalance ||
         (other & 0xFFF) == kNoBalance || other >> 24 == query.screen >> 24;
}

// Writes to out[count], out[count + 1], ... the entries k in begin..end - 1 that pass, in
// ascending order, and returns the new count; out must have room for end - begin + 4 more. Stops
// at the first group of entries that reaches query.before.
inline std::size_t ScanList(const ListScanArrays& arrays, std::int32_t begin, std::int32_t end,
                            const ListScanQuery& query, std::int32_t* out, std::size_t count) {
  using Lanes = std::int32_t __attribute__((vector_size(16)));
  using LanesU = std::uint32_t __attribute__((vector_size(16)));
  const auto load = [](const auto* from) {
    LanesU lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
  };
  const auto abs = [](Lanes v) {
    const Lanes sign = v >> 31;
    return (v ^ sign) - sign;
  };
  const Lanes lane_index = {0, 1, 2, 3};
  const std::int32_t own_blue = MeanOf(query.means, 0);
  const std::int32_t own_green = MeanOf(query.means, 1);
  const std::int32_t own_red = MeanOf(query.means, 2);
  const std::uint32_t own_left_right = query.screen & 0xFFF;
  const std::uint32_t own_top_bottom = query.screen >> 12 & 0xFFF;
  const std::uint32_t own_hash = query.screen >> 24;
  const std::uint32_t limit = query.balance_limit;
  const Lanes any_balance =
      own_left_right == kNoBalance ? Lanes{-1, -1, -1, -1} : Lanes{0, 0, 0, 0};

  for (std::int32_t k = begin; k < end; k += 4) {
    const Lanes positions = reinterpret_cast<Lanes>(load(arrays.positions + k));
    const LanesU means = load(arrays.means + k);
    const LanesU screens = load(arrays.screens + k);
    const Lanes inside =
        (positions > query.after) & (positions < query.before) & (lane_index + k < end);
    const Lanes distance = abs(reinterpret_cast<Lanes>(means & 0xFF) - own_blue) +
                           abs(reinterpret_cast<Lanes>(means >> 8 & 0xFF) - own_green) +
                           abs(reinterpret_cast<Lanes>(means >> 16 & 0xFF) - own_red);
    // |a - b| <= limit as one unsigned comparison: a - b + limit in 0..2 x limit.
    const LanesU left_right = screens & 0xFFF;
    const Lanes balanced = (left_right - own_left_right + limit <= 2 * limit) &
                           ((screens >> 12 & 0xFFF) - own_top_bottom + limit <= 2 * limit);
    const Lanes open =
        balanced | any_balance | (left_right == kNoBalance) | ((screens >> 24) == own_hash);
    const Lanes pass = inside & (distance <= query.difference) & open;
    std::uint64_t halves[2];
    std::memcpy(halves, &pass, sizeof halves);
    if ((halves[0] | halves[1]) != 0) {
      for (int lane = 0; lane < 4; ++lane) {
        out[count] = k + lane;
        count += static_cast<std::size_t>(pass[lane] & 1);
      }
    }
    if (k + 4 >= end || positions[3] >= query.before) break;
  }
  return count;
}

}  // namespace duovex
