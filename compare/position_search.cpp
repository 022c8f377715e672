#include "compare/position_search.h"

#include <algorithm>

#include "compare/candidate_search.h"
#include "compare/similarity_test.h"

namespace duovex {

namespace {

std::vector<AspectEntry> AspectOrder(const WorkingSets& sets) {
  std::vector<AspectEntry> order;
  order.reserve(sets.fingerprints.size());
  for (std::size_t i = 0; i < sets.fingerprints.size(); ++i) {
    if (!IsComparableRecord(sets.fingerprints[i])) continue;
    order.push_back({.file = static_cast<std::int32_t>(i), .ratio = AspectRatio(*sets.fingerprints[i])});
  }
  SortByAspect(order, 0, static_cast<std::int32_t>(order.size()) - 1);
  return order;
}

std::vector<std::uint32_t> MeansInOrder(const WorkingSets& sets, const std::vector<AspectEntry>& order) {
  std::vector<std::uint32_t> means(order.size());
  for (std::size_t q = 0; q < order.size(); ++q) {
    const FingerprintRecord& record = *sets.fingerprints[order[q].file];
    means[q] = PackMeans(record.MeanBlue, record.MeanGreen, record.MeanRed);
  }
  return means;
}

std::vector<bool> ScannedInOrder(const WorkingSets& sets, const std::vector<AspectEntry>& order) {
  std::vector<bool> scanned(order.size());
  for (std::size_t q = 0; q < order.size(); ++q) scanned[q] = sets.files[order[q].file].Tag() == kTagScanned;
  return scanned;
}

}  // namespace

PositionSearch::PositionSearch(const WorkingSets& sets, const Settings& settings)
    : sets_(sets),
      difference_(settings.Difference),
      grid_limit_(std::int64_t{settings.Difference} * 100),
      hwmlp_(settings.HWMlp),
      order_(AspectOrder(sets)),
      index_(MeansInOrder(sets, order_), ScannedInOrder(sets, order_), settings.Difference) {
  facts_.resize(order_.size());
  grids_.resize(order_.size());
  for (std::size_t q = 0; q < order_.size(); ++q) {
    const FingerprintRecord& record = *sets.fingerprints[order_[q].file];
    Facts& facts = facts_[q];
    facts.file_size = record.FileSize;
    facts.height = record.Height;
    facts.width = record.Width;
    facts.means = PackMeans(record.MeanBlue, record.MeanGreen, record.MeanRed);
    if (sets.files[order_[q].file].Tag() == kTagScanned) facts.means |= kScanned;
    if (PackGrid(record, grids_[q])) facts.means |= kPacked;
  }
}

PositionSearch::Cursors PositionSearch::NewCursors() const {
  const std::vector<std::int32_t>& offsets = index_.offsets();
  return Cursors(offsets.begin(), offsets.end() - 1);
}

std::int32_t PositionSearch::WindowEnd(std::int32_t q) const {
  // The ratios ascend, so the positions after q with a ratio below the bound form one run; a
  // bound that compares false with everything (NaN) gives an empty window, as the walk would.
  const double bound = AspectBound(order_[q].ratio, hwmlp_);
  const auto end = std::partition_point(order_.begin() + q + 1, order_.end(),
                                        [bound](const AspectEntry& entry) { return entry.ratio < bound; });
  return static_cast<std::int32_t>(end - order_.begin());
}

// IsSimilarPair for a candidate whose mean distance is already known to be within Difference,
// on the compact copy; the steps and their arithmetic are the same. Comparable records have a
// positive size, so the aspect step cannot fail.
bool PositionSearch::IsSimilar(std::int32_t q, std::int32_t c) const {
  const Facts& a = facts_[q];
  const Facts& b = facts_[c];
  if ((a.means & b.means & kScanned) != 0) return false;
  if (a.file_size == b.file_size && a.height == b.height && a.width == b.width) return true;
  if (AspectDeviation(a.width, a.height, b.width, b.height) > kAspectTolerance) return false;
  if ((a.means & b.means & kPacked) != 0) return PackedGridWithin(Grid(q), Grid(c), grid_limit_);
  return GridDistance(*sets_.fingerprints[order_[q].file], *sets_.fingerprints[order_[c].file]) <=
         grid_limit_;
}

void PositionSearch::Examine(std::int32_t q, Cursors& cursors, std::vector<std::uint64_t>& matches,
                             std::vector<PairEntry>& pairs) const {
  const std::int32_t window_end = WindowEnd(q);
  if (window_end == q + 1) return;
  const std::uint32_t means = facts_[q].means & kMeanBits;
  const bool current_scanned = (facts_[q].means & kScanned) != 0;
  const std::vector<std::int32_t>& offsets = index_.offsets();
  const std::vector<MeanIndexEntry>& entries = index_.entries();

  matches.clear();
  // Two files from the scanned folders never pair, so a scanned current file skips their lists.
  index_.ForEachNearList(means, !current_scanned, [&](std::int32_t list) {
    const std::int32_t list_end = offsets[list + 1];
    std::int32_t k = cursors[list];
    while (k < list_end && entries[k].position <= q) ++k;
    cursors[list] = k;
    for (; k < list_end && entries[k].position < window_end; ++k) {
      if (PackedMeanDistance(entries[k].means, means) > difference_) continue;
      const std::int32_t c = entries[k].position;
      if (!IsSimilar(q, c)) continue;
      // The walk tests candidates by red mean, then file index; the test has no side effects,
      // so the order only matters for the pairs it accepts.
      const auto red = static_cast<std::uint64_t>(MeanOf(entries[k].means, 2));
      matches.push_back(red << 32 | static_cast<std::uint32_t>(order_[c].file));
    }
  });
  std::sort(matches.begin(), matches.end());
  const std::int32_t t = order_[q].file;
  for (const std::uint64_t match : matches) {
    pairs.push_back({.first = t, .second = static_cast<std::int32_t>(match & 0xFFFFFFFFu)});
  }
}

}  // namespace duovex
