/*
 * Compares the two records of a row in both directions, so a tie leaves both flags of that
 * comparison false. Both records are checked before the ratings are read through FileOf, whose
 * result is used without a null test.
 */
#include "results/pair_facts.h"

#include <cstdint>

namespace duovex {
namespace {

std::int64_t Pixels(const CompactRecord& record) {
  // Widened before multiplying: 50000 x 50000 is 2,500,000,000, past a 32-bit int.
  return std::int64_t{record.Width} * record.Height;
}

}  // namespace

std::optional<PairFacts> FactsOfRow(const WorkingSets& sets, int row) {
  const PairEntry* pair = sets.PairAt(row);
  if (pair == nullptr) return std::nullopt;
  const CompactRecord* first = sets.RecordAt(pair->first);
  const CompactRecord* second = sets.RecordAt(pair->second);
  if (first == nullptr || second == nullptr) return std::nullopt;
  const CompactRecord& a = *first;
  const CompactRecord& b = *second;
  PairFacts facts;
  facts.rating = {sets.FileOf(*pair, 1)->Rating(), sets.FileOf(*pair, 2)->Rating()};
  facts.larger_file = {a.FileSize > b.FileSize, b.FileSize > a.FileSize};
  facts.larger_resolution = {Pixels(a) > Pixels(b), Pixels(b) > Pixels(a)};
  return facts;
}

}  // namespace duovex
