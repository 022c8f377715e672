#include "compare/tolerant_search.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/mean_index.h"
#include "compare/tolerant_bound.h"
#include "compare/tolerant_index.h"
#include "compare/tolerant_match.h"
#include "core/parallel_work.h"
#include "core/thread_count.h"
#include "core/tolerance.h"

namespace duovex {
namespace {

// Positions per block of work; the calling thread also checks for a stop and lets the front
// end process messages once per block.
constexpr std::int32_t kPositionsPerBlock = 256;

std::uint64_t PairKey(std::int32_t a, std::int32_t b) {
  const auto low = static_cast<std::uint32_t>(std::min(a, b));
  const auto high = static_cast<std::uint32_t>(std::max(a, b));
  return std::uint64_t{low} << 32 | high;
}

// One view of one file in the proportion order.
struct Entry {
  double long_over_short = 1;
  std::int32_t file = 0;
  std::int32_t view = 0;
};

// A pair the tolerant test accepts: the view at position and (a view of) file.
struct Found {
  std::int32_t position;
  std::int32_t file;
  std::uint8_t flags;
};

// The views of the run in proportion order, with what the scan and the bound need of each.
class TolerantPass {
 public:
  TolerantPass(const WorkingSets& sets, const Settings& settings, ParallelWork& work);

  std::int32_t position_count() const { return static_cast<std::int32_t>(order_.size()); }

  // One worker's scratch space.
  struct Scratch {
    std::vector<std::int32_t> candidates;
    PreparedView current;
    // Per list of the index, where the entries after the last position examined begin, and
    // the block that was found in: within a block the positions ascend, so each start only
    // moves on, past the few entries in between, and is searched for only once per block.
    std::vector<std::int32_t> starts;
    std::vector<std::int32_t> start_block;
    std::int32_t block = -1;
  };
  // Appends to found the accepted pairs of positions begin..end - 1, by position, then by the
  // candidate's file and view: every accepted one, whether or not an earlier position has
  // paired the two files already (the caller, which sees them in order, decides that).
  void Examine(std::int32_t begin, std::int32_t end, Scratch& scratch,
               std::vector<Found>& found) const;

  std::int32_t FileAt(std::int32_t position) const { return order_[position].file; }

 private:
  const TolerantView& FactsAt(std::int32_t position) const {
    return views_[order_[position].file][order_[position].view];
  }
  void ExaminePosition(std::int32_t q, Scratch& scratch, std::vector<Found>& found) const;
  // What the test needs of a completed view, kept since it is costly to make, or null.
  const CompletedSide* CompletedSideAt(std::int32_t position) const {
    return completed_slot_[position] < 0 ? nullptr : &completed_[completed_slot_[position]];
  }

  const WorkingSets& sets_;
  TolerantLimits limits_;
  std::vector<std::vector<TolerantView>> views_;  // by file
  std::vector<Entry> order_;
  std::vector<bool> scanned_;           // by position
  HugeVector<TolerantScanEntry> scan_;  // by position
  // The orbit sums of each view whose grid is compared whole (no completed view) and fits, in
  // the index's order: the scan reads them beside the entries.
  HugeVector<OrbitSums> sums_;
  std::vector<std::int32_t> completed_slot_;  // by position: the slot in completed_, or -1
  HugeVector<CompletedSide> completed_;
  std::unique_ptr<TolerantIndex> index_;
};

TolerantPass::TolerantPass(const WorkingSets& sets, const Settings& settings, ParallelWork& work)
    : sets_(sets), limits_(TolerantLimitsOf(settings)), views_(sets.fingerprints.size()) {
  const std::size_t files = std::min(sets.fingerprints.size(), sets.files.size());
  work.ForEachPart(files, 1024, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (!IsComparableRecord(sets.TolerantRecordOf(i))) continue;
      views_[i] =
          ViewsOf(*sets.TolerantRecordOf(i), OrientationOf(sets, static_cast<std::int32_t>(i)));
    }
  });
  for (std::size_t i = 0; i < files; ++i) {
    for (std::size_t v = 0; v < views_[i].size(); ++v) {
      order_.push_back({.long_over_short = LongOverShort(views_[i][v].ratio),
                        .file = static_cast<std::int32_t>(i),
                        .view = static_cast<std::int32_t>(v)});
    }
  }
  std::sort(order_.begin(), order_.end(), [](const Entry& x, const Entry& y) {
    if (x.long_over_short != y.long_over_short) return x.long_over_short < y.long_over_short;
    return x.file != y.file ? x.file < y.file : x.view < y.view;
  });
  const std::size_t n = order_.size();
  scanned_.resize(n);
  scan_.resize(n);
  HugeVector<OrbitSums> sums_by_position(n);
  completed_slot_.assign(n, -1);
  std::int32_t completed_slots = 0;
  for (std::size_t q = 0; q < n; ++q) {
    scanned_[q] = sets.files[order_[q].file].Tag() == kTagScanned;
    if (!IsFull(MaskOf(FactsAt(static_cast<std::int32_t>(q)))))
      completed_slot_[q] = completed_slots++;
  }
  completed_.resize(static_cast<std::size_t>(completed_slots));
  work.ForEachPart(n, 1024, [&](std::size_t begin, std::size_t end) {
    for (std::size_t q = begin; q < end; ++q) {
      const auto position = static_cast<std::int32_t>(q);
      const TolerantView& facts = FactsAt(position);
      scan_[q] = {.position = position,
                  .features = facts.features,
                  .means = facts.means,
                  .contrast = facts.contrast};
      if (completed_slot_[q] >= 0) {
        completed_[completed_slot_[q]] =
            CompletedSideOf(*sets.TolerantRecordOf(order_[q].file), facts);
        continue;
      }
      const NormalGrid grid = NormalGridOf(*sets.TolerantRecordOf(order_[q].file), facts);
      if (!FitsOrbitSums(grid)) continue;
      sums_by_position[q] = OrbitSumsOf(grid);
      if (!FitsRingSums(sums_by_position[q])) continue;
      scan_[q].rings = RingSumsOf(sums_by_position[q]);
      scan_[q].has_sums = true;
    }
  });
  index_ = std::make_unique<TolerantIndex>(scan_, scanned_);
  sums_.resize(n);
  for (std::size_t k = 0; k < n; ++k) sums_[k] = sums_by_position[index_->entries()[k].position];
}

void TolerantPass::Examine(std::int32_t begin, std::int32_t end, Scratch& scratch,
                           std::vector<Found>& found) const {
  const std::size_t lists = index_->offsets().size() - 1;
  if (scratch.starts.size() != lists) {
    scratch.starts.assign(lists, 0);
    scratch.start_block.assign(lists, -1);
  }
  scratch.block = begin;
  for (std::int32_t q = begin; q < end; ++q) ExaminePosition(q, scratch, found);
}

void TolerantPass::ExaminePosition(std::int32_t q, Scratch& scratch,
                                   std::vector<Found>& found) const {
  // A hair wider than the test's own limit, so that rounding never drops a pair it accepts.
  const double bound = order_[q].long_over_short * kRatioTolerance * (1 + 1e-9);
  const auto window_end = static_cast<std::int32_t>(
      std::partition_point(order_.begin() + q + 1, order_.end(),
                           [bound](const Entry& entry) { return entry.long_over_short <= bound; }) -
      order_.begin());
  if (window_end == q + 1) return;
  const TolerantScanEntry& own = scan_[q];
  const std::vector<std::int32_t>& offsets = index_->offsets();
  const HugeVector<TolerantScanEntry>& entries = index_->entries();
  std::vector<std::int32_t>& candidates = scratch.candidates;
  candidates.clear();
  // The means and feature tests of MatchViews, run here on the index's copy of each view, and
  // then the orbit bound, which decides most of the rest, so that only the views that pass
  // them all are looked at any further.
  const OrbitSums& own_sums = sums_[index_->EntryOf(q)];
  index_->ForEachNearList(own.means, !scanned_[q], [&](std::int32_t list) {
    const auto list_begin = entries.begin() + offsets[list];
    const auto list_end = entries.begin() + offsets[list + 1];
    // The first entry after position q.
    std::int32_t& start = scratch.starts[list];
    if (scratch.start_block[list] != scratch.block) {
      start = static_cast<std::int32_t>(
          std::upper_bound(
              list_begin, list_end, q,
              [](std::int32_t p, const TolerantScanEntry& e) { return p < e.position; }) -
          entries.begin());
      scratch.start_block[list] = scratch.block;
    } else {
      while (start < offsets[list + 1] && entries[start].position <= q) ++start;
    }
    auto k = entries.begin() + start;
    for (; k != list_end && k->position < window_end; ++k) {
      if (PackedMeanDistance(k->features, own.features) <= kFeatureTolerance &&
          MeansMatch(own.means, own.contrast, k->means, k->contrast) &&
          (!own.has_sums || !k->has_sums ||
           (!RingBoundAbove(own.rings, k->rings, limits_.normal) &&
            !OrbitBoundAbove(own_sums, sums_[k - entries.begin()], limits_.normal)))) {
        candidates.push_back(k->position);
      }
    }
  });
  if (candidates.empty()) return;
  std::sort(candidates.begin(), candidates.end(), [&](std::int32_t x, std::int32_t y) {
    return order_[x].file != order_[y].file ? order_[x].file < order_[y].file
                                            : order_[x].view < order_[y].view;
  });
  const std::int32_t a = order_[q].file;
  const CompactRecord& ra = *sets_.TolerantRecordOf(a);
  bool prepared = false;
  for (const std::int32_t position : candidates) {
    const std::int32_t b = order_[position].file;
    // Another view of the same file.
    if (b == a) continue;
    if (!prepared) {
      PrepareView(ra, FactsAt(q), scratch.current);
      prepared = true;
    }
    const std::uint32_t flags =
        MatchViews(scratch.current, FactsAt(position), *sets_.TolerantRecordOf(b), limits_,
                   CompletedSideAt(position));
    if (flags == 0) continue;
    std::uint8_t tolerance = static_cast<std::uint8_t>(flags & 0xFF);
    // Nothing turned, flipped or cut: only the normal grids, brightness-proof, matched.
    if (tolerance == 0) tolerance = kToleranceBrightness;
    found.push_back({.position = q, .file = b, .flags = tolerance});
  }
}

}  // namespace

std::uint32_t TestTolerantPair(const WorkingSets& sets, const Settings& settings, std::int32_t a,
                               std::int32_t b) {
  if (sets.files[a].Tag() == kTagScanned && sets.files[b].Tag() == kTagScanned) return 0;
  if (!IsComparableRecord(sets.TolerantRecordOf(a)) ||
      !IsComparableRecord(sets.TolerantRecordOf(b)))
    return 0;
  const CompactRecord& ra = *sets.TolerantRecordOf(a);
  const CompactRecord& rb = *sets.TolerantRecordOf(b);
  const TolerantLimits limits = TolerantLimitsOf(settings);
  const std::vector<TolerantView> views_b = ViewsOf(rb, OrientationOf(sets, b));
  PreparedView current;
  for (const TolerantView& fa : ViewsOf(ra, OrientationOf(sets, a))) {
    PrepareView(ra, fa, current);
    for (const TolerantView& fb : views_b) {
      if (const std::uint32_t flags = MatchViews(current, fb, rb, limits)) return flags;
    }
  }
  return 0;
}

void FindTolerantPairs(Status& status, WorkingSets& sets, const Settings& settings) {
  ParallelWork work(ThreadCount(settings.Threads));
  FindTolerantPairs(status, sets, settings, work);
}

void FindTolerantPairs(Status& status, WorkingSets& sets, const Settings& settings,
                       ParallelWork& work) {
  const TolerantPass pass(sets, settings, work);
  const std::int32_t positions = pass.position_count();
  const std::size_t block_count =
      static_cast<std::size_t>((positions + kPositionsPerBlock - 1) / kPositionsPerBlock);
  std::vector<TolerantPass::Scratch> scratch(OrderedBlocks::WorkersFor(work, block_count));
  std::vector<std::vector<Found>> block_found(block_count);
  OrderedBlocks blocks(work, block_count, [&](std::size_t block, std::size_t worker) {
    const auto begin = static_cast<std::int32_t>(block) * kPositionsPerBlock;
    pass.Examine(begin, std::min(begin + kPositionsPerBlock, positions), scratch[worker],
                 block_found[block]);
  });

  std::unordered_set<std::uint64_t> known;
  for (const PairEntry& pair : sets.pairs) known.insert(PairKey(pair.first, pair.second));
  std::vector<PairEntry> added;
  const auto pump = [&status] { status.ProcessMessages(); };
  for (std::size_t block = 0; block < block_count; ++block) {
    status.ThrowIfCancelled();
    status.ProcessMessages();
    blocks.WaitFor(block, pump);
    // A pair that one view of each file (or the default search) has already matched is not
    // added again: the first one, in position order, stands.
    for (const Found& pair : block_found[block]) {
      const std::int32_t a = pass.FileAt(pair.position);
      if (!known.insert(PairKey(a, pair.file)).second) continue;
      added.push_back({.first = a, .second = pair.file, .tolerance = pair.flags});
    }
    std::vector<Found>().swap(block_found[block]);
  }
  sets.pairs.insert(sets.pairs.end(), added.begin(), added.end());
}

}  // namespace duovex
