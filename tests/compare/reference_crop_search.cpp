/*
 * Brute-force search for crop pairs: comparable records are sorted by long-over-short ratio, and
 * each is tested against those after it unless the pair is already listed. Hits gather in a
 * separate list that joins sets.pairs only at the end, so a cancel partway leaves sets.pairs
 * untouched.
 */
#include "tests/compare/reference_crop_search.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/crop_search.h"
#include "compare/tolerant_match.h"
#include "compare/tolerant_print.h"

namespace duovex {

void FindCropPairsReference(Status& status, WorkingSets& sets, const Settings& settings) {
  std::set<std::pair<std::int32_t, std::int32_t>> known;
  // minmax drops the order within a pair: (5, 2) and (2, 5) both become (2, 5).
  for (const PairEntry& pair : sets.pairs) known.insert(std::minmax(pair.first, pair.second));
  std::vector<std::pair<double, std::int32_t>> order;
  for (std::size_t i = 0; i < sets.fingerprints.size(); ++i) {
    if (!IsComparableRecord(sets.fingerprints[i])) continue;
    const auto file = static_cast<std::int32_t>(i);
    const TolerantView facts = FactsOf(*sets.fingerprints[i], OrientationOf(sets, file));
    order.emplace_back(LongOverShort(facts.ratio), file);
  }
  // Equal ratios fall back to the lower file index, which keeps the order repeatable.
  std::sort(order.begin(), order.end());
  std::vector<PairEntry> added;
  for (std::size_t q = 0; q < order.size(); ++q) {
    status.ThrowIfCancelled();
    const std::int32_t a = order[q].second;
    std::vector<std::int32_t> partners;
    for (std::size_t p = q + 1; p < order.size(); ++p) partners.push_back(order[p].second);
    // Partners are tested by file index, not ratio: with files ordered 4, 7, 2, file 4 meets 2
    // before 7.
    std::sort(partners.begin(), partners.end());
    for (const std::int32_t b : partners) {
      if (known.contains(std::minmax(a, b))) continue;
      const std::uint32_t flags = TestCropPair(sets, settings, a, b);
      if (flags == 0) continue;
      // first is the file earlier in ratio order, so it can have the higher index; tolerance keeps
      // the low eight bits of flags.
      added.push_back({.first = a, .second = b, .tolerance = static_cast<std::uint8_t>(flags)});
    }
  }
  for (const PairEntry& pair : added) known.insert(std::minmax(pair.first, pair.second));
  sets.pairs.insert(sets.pairs.end(), added.begin(), added.end());
}

}  // namespace duovex
