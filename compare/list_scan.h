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

namespace duovex {

// Entries past the last that a scan may read (and ignores); arrays scanned by ScanList carry
// this many more elements.
inline constexpr std::size_t kScanPadding = 3;

// A screen holds two balance steps in bytes 0 and 1 and a hash of file size, height and width in
// bytes 2 and 3. Steps at most one apart, a wildcard step on either side, or equal hashes leave
// a candidate open.
inline constexpr std::uint32_t kWildcardStep = 0xFF;

struct ListScanQuery {
  std::int32_t after = 0;   // positions greater than this ...
  std::int32_t before = 0;  // ... and less than this
  std::uint32_t means = 0;  // PackMeans of the current file
  std::int32_t difference = 0;
  std::uint32_t screen = 0;  // the current file's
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
  std::int32_t distance = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const auto d = static_cast<std::int32_t>(arrays.means[k] >> shift & 0xFF) -
                   static_cast<std::int32_t>(query.means >> shift & 0xFF);
    distance += d < 0 ? -d : d;
  }
  if (distance > query.difference) return false;
  const std::uint32_t other = arrays.screens[k];
  const auto near = [](std::uint32_t a, std::uint32_t b) { return a + 1 - b <= 2u; };
  const bool balanced = near(other & 0xFF, query.screen & 0xFF) && near(other >> 8 & 0xFF, query.screen >> 8 & 0xFF);
  return balanced || (query.screen & 0xFF) == kWildcardStep || (other & 0xFF) == kWildcardStep ||
         other >> 16 == query.screen >> 16;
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
  const auto own_blue = static_cast<std::int32_t>(query.means & 0xFF);
  const auto own_green = static_cast<std::int32_t>(query.means >> 8 & 0xFF);
  const auto own_red = static_cast<std::int32_t>(query.means >> 16 & 0xFF);
  const std::uint32_t own_left_right = query.screen & 0xFF;
  const std::uint32_t own_top_bottom = query.screen >> 8 & 0xFF;
  const std::uint32_t own_hash = query.screen >> 16;
  const Lanes any_balance = own_left_right == kWildcardStep ? Lanes{-1, -1, -1, -1} : Lanes{0, 0, 0, 0};

  for (std::int32_t k = begin; k < end; k += 4) {
    const Lanes positions = reinterpret_cast<Lanes>(load(arrays.positions + k));
    const LanesU means = load(arrays.means + k);
    const LanesU screens = load(arrays.screens + k);
    const Lanes inside = (positions > query.after) & (positions < query.before) & (lane_index + k < end);
    const Lanes distance = abs(reinterpret_cast<Lanes>(means & 0xFF) - own_blue) +
                           abs(reinterpret_cast<Lanes>(means >> 8 & 0xFF) - own_green) +
                           abs(reinterpret_cast<Lanes>(means >> 16 & 0xFF) - own_red);
    const LanesU left_right = screens & 0xFF;
    const LanesU top_bottom = screens >> 8 & 0xFF;
    const Lanes balanced = (left_right + 1 - own_left_right <= 2u) & (top_bottom + 1 - own_top_bottom <= 2u);
    const Lanes open = balanced | any_balance | (left_right == kWildcardStep) | ((screens >> 16) == own_hash);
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
