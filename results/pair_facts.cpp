/*
 * Compares the two files of one result row by rating, file size and pixel count, after checking
 * that the row and both files can be read.
 */
#include "results/pair_facts.h"

#include <cstdint>

namespace duovex {
namespace {

bool HasFile(const WorkingSets& sets, std::int32_t file) {
  // A null fingerprint counts as a missing file, because FactsOfRow dereferences both records.
  return file >= 0 && static_cast<std::size_t>(file) < sets.files.size() &&
         static_cast<std::size_t>(file) < sets.fingerprints.size() && sets.fingerprints[file];
}

std::int64_t Pixels(const FingerprintRecord& record) {
  // Widened before multiplying, so large dimensions don't overflow 32 bits.
  return std::int64_t{record.Width} * record.Height;
}

}  // namespace

std::optional<PairFacts> FactsOfRow(const WorkingSets& sets, int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= sets.pairs.size()) return std::nullopt;
  const PairEntry pair = sets.pairs[row];
  if (!HasFile(sets, pair.first) || !HasFile(sets, pair.second)) return std::nullopt;
  const FingerprintRecord& a = *sets.fingerprints[pair.first];
  const FingerprintRecord& b = *sets.fingerprints[pair.second];
  PairFacts facts;
  facts.rating = {sets.files[pair.first].Rating(), sets.files[pair.second].Rating()};
  // Equal sizes leave both flags false: neither file is marked larger.
  facts.larger_file = {a.FileSize > b.FileSize, b.FileSize > a.FileSize};
  facts.larger_resolution = {Pixels(a) > Pixels(b), Pixels(b) > Pixels(a)};
  return facts;
}

}  // namespace duovex
