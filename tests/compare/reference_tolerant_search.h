#pragma once
// The tolerant pass as it was first written: one thread, every position in proportion order
// scanning its window through the feature index and running the tolerant test on each candidate
// not yet paired with it, in file order. The engine's pass must give the same pairs, with the
// same tolerances, in the same order; the tests and the benchmark compare the two.

#include "compare/tolerant_match.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// The tolerant test of two views as first written, which MatchViews must answer alike.
std::uint32_t MatchViewsAsFirstWritten(const PreparedView& a, const CompactRecord& record_a,
                                       const TolerantView& fb, const CompactRecord& record_b,
                                       const TolerantLimits& limits);

// The grid steps of the completed views as first written, which Reband, RawGridOf, NormalOver
// and NormalisedDistance must give alike to the last bit.
NormalGrid RebandAsFirstWritten(const NormalGrid& grid, double kept_rows, double kept_columns);
NormalGrid RawGridAsFirstWritten(const CompactRecord& record, const TolerantView& facts,
                                 GridTransform transform);
NormalisedGrid NormalOverAsFirstWritten(const NormalGrid& raw, const CellMask& keep);
std::int64_t NormalisedDistanceAsFirstWritten(const NormalisedGrid& a, const NormalisedGrid& b,
                                              const CellMask& keep);

// Appends the tolerant pairs to sets.pairs after those already there, as FindTolerantPairs.
void FindTolerantPairsReference(Status& status, WorkingSets& sets, const Settings& settings);

}  // namespace duovex
