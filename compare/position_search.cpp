#include "compare/position_search.h"

#include <algorithm>
#include <array>
#include <span>

#include "compare/candidate_search.h"
#include "compare/similar_pair.h"
#include "core/parallel_work.h"

namespace duovex {

namespace {

// Parts of fewer items are not worth a thread.
constexpr std::size_t kMinPart = 4096;

// What the aspect order and the index need of a file, read in one pass over the records in file
// order, which is close to their order in the heap.
struct FileKey {
  double ratio = 0;
  std::uint32_t means = 0;  // PackMeans
  bool comparable = false;
  bool scanned = false;
};

HugeVector<FileKey> FileKeys(const WorkingSets& sets, ParallelWork& work) {
  HugeVector<FileKey> keys(sets.fingerprints.size());
  work.ForEachPart(keys.size(), kMinPart, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const RecordPtr& record = sets.fingerprints[i];
      if (!IsComparableRecord(record)) continue;
      keys[i] = {.ratio = AspectRatio(*record),
                 .means = PackMeans(record->MeanBlue, record->MeanGreen, record->MeanRed),
                 .comparable = true,
                 .scanned = sets.files[i].Tag() == kTagScanned};
    }
  });
  return keys;
}

HugeVector<AspectEntry> AspectOrder(const HugeVector<FileKey>& keys, ParallelWork& work) {
  HugeVector<AspectEntry> order;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].comparable)
      order.push_back({.file = static_cast<std::int32_t>(i), .ratio = keys[i].ratio});
  }
  SortByAspectOnThreads(order, work);
  return order;
}

HugeVector<std::uint32_t> MeansInOrder(const HugeVector<FileKey>& keys,
                                       const HugeVector<AspectEntry>& order) {
  HugeVector<std::uint32_t> means(order.size());
  for (std::size_t q = 0; q < order.size(); ++q) means[q] = keys[order[q].file].means;
  return means;
}

std::vector<bool> ScannedInOrder(const HugeVector<FileKey>& keys,
                                 const HugeVector<AspectEntry>& order) {
  std::vector<bool> scanned(order.size());
  for (std::size_t q = 0; q < order.size(); ++q) scanned[q] = keys[order[q].file].scanned;
  return scanned;
}

}  // namespace

PositionSearch::PositionSearch(const WorkingSets& sets, const Settings& settings, int threads,
                               const GridPackingRule& packing)
    : sets_(sets) {
  ParallelWork work(threads);
  Build(settings, work, packing);
}

PositionSearch::PositionSearch(const WorkingSets& sets, const Settings& settings,
                               ParallelWork& work, const GridPackingRule& packing)
    : sets_(sets) {
  Build(settings, work, packing);
}

void PositionSearch::Build(const Settings& settings, ParallelWork& work,
                           const GridPackingRule& packing) {
  const WorkingSets& sets = sets_;
  difference_ = settings.Difference;
  grid_limit_ = std::int64_t{settings.Difference} * 100;
  hwmlp_ = settings.HWMlp;
  std::vector<bool> scanned;  // by position
  {
    const HugeVector<FileKey> keys = FileKeys(sets, work);
    order_ = AspectOrder(keys, work);
    scanned = ScannedInOrder(keys, order_);
    index_ = MeanIndex(MeansInOrder(keys, order_), scanned, settings.Difference);
  }
  const std::size_t n = index_.entries().size();
  facts_.resize(n);
  scan_positions_.resize(n + kScanPadding);
  scan_means_.resize(n + kScanPadding);
  scan_screens_.resize(n + kScanPadding);
  // Counting the balances in units may bring two of them one unit nearer than their distance;
  // beyond the whole range every pair passes anyway.
  balance_limit_ = static_cast<std::uint32_t>(
      std::min<std::int64_t>(grid_limit_ / kBalanceUnit + 1, kNoBalance));
  entry_of_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const MeanIndexEntry& entry = index_.entries()[k];
    entry_of_[entry.position] = static_cast<std::int32_t>(k);
    scan_positions_[k] = entry.position;
    scan_means_[k] = entry.means | (scanned[entry.position] ? kScanned : 0);
  }
  HugeVector<std::int32_t> entry_of_file(sets.fingerprints.size(), -1);
  for (std::size_t q = 0; q < n; ++q) entry_of_file[order_[q].file] = entry_of_[q];
  // Summarising the grids reads every record once, in file order, which is close to heap
  // order; the writes scatter, the reads do not. Worth the threads.
  work.ForEachPart(entry_of_file.size(), kMinPart, [&](std::size_t begin, std::size_t end) {
    CopyEntries(entry_of_file, begin, end);
  });
  PackCrowdedCells(packing);
}

bool PositionSearch::GridsAlike(std::int32_t begin, std::int32_t end, double share) const {
  // Pairs spread over the cell, each entry against the one half the cell further on.
  constexpr std::int32_t kSamples = 64;
  const std::int32_t span = end - begin;
  std::int32_t tested = 0;
  std::int32_t alike = 0;
  for (std::int32_t i = 0; i < kSamples; ++i) {
    const CompactEntry& a =
        facts_[begin + static_cast<std::int32_t>(std::int64_t{i} * span / kSamples)];
    const CompactEntry& b =
        facts_[begin +
               static_cast<std::int32_t>((std::int64_t{i} * span / kSamples + span / 2) % span)];
    if ((a.means & b.means & kByteCells) == 0) continue;
    ++tested;
    if (SummaryDistance(a.summary, b.summary) <= grid_limit_) ++alike;
  }
  return tested > 0 && alike >= share * tested;
}

void PositionSearch::PackCrowdedCells(const GridPackingRule& packing) {
  // A file is tested against the files of its own cell and of the cells around it, so a cell
  // next to a crowded one is as busy as the crowded one itself. The two lists of a cell lie next
  // to each other; the files of a busy cell take the next slots.
  const std::vector<std::int32_t>& offsets = index_.offsets();
  const std::int32_t axis = index_.cells_per_axis();
  const auto cell_of = [axis](std::int32_t b, std::int32_t g, std::int32_t r) {
    return (b * axis + g) * axis + r;
  };
  std::vector<bool> crowded(static_cast<std::size_t>(axis) * axis * axis);
  bool any_crowded = false;
  for (std::size_t cell = 0; cell < crowded.size(); ++cell) {
    const auto c = static_cast<std::int32_t>(cell);
    crowded[cell] = index_.FilesInCell(c) >= packing.crowded_cell_files &&
                    GridsAlike(offsets[c * 2], offsets[c * 2 + 2], packing.alike_share);
    any_crowded = any_crowded || crowded[cell];
  }
  // Most runs have no crowded cell; a small Difference makes a quarter of a million cells.
  if (!any_crowded) return;
  std::int32_t slots = 0;
  for (std::int32_t b = 0; b < axis; ++b) {
    for (std::int32_t g = 0; g < axis; ++g) {
      for (std::int32_t r = 0; r < axis; ++r) {
        bool busy = false;
        for (std::int32_t nb = std::max(b - 1, 0); nb <= std::min(b + 1, axis - 1) && !busy; ++nb) {
          for (std::int32_t ng = std::max(g - 1, 0); ng <= std::min(g + 1, axis - 1) && !busy;
               ++ng) {
            for (std::int32_t nr = std::max(r - 1, 0); nr <= std::min(r + 1, axis - 1) && !busy;
                 ++nr) {
              busy = crowded[cell_of(nb, ng, nr)];
            }
          }
        }
        if (!busy) continue;
        const std::int32_t cell = cell_of(b, g, r);
        for (std::int32_t k = offsets[cell * 2]; k < offsets[cell * 2 + 2]; ++k) {
          if ((facts_[k].means & kByteCells) != 0) facts_[k].packed = slots++;
        }
      }
    }
  }
  packed_.resize(static_cast<std::size_t>(slots) * kPackedGridBytes);
  for (std::size_t k = 0; k < facts_.size(); ++k) {
    if (facts_[k].packed < 0) continue;
    PackGrid(*facts_[k].record,
             packed_.data() + static_cast<std::size_t>(facts_[k].packed) * kPackedGridBytes);
  }
}

void PositionSearch::CopyEntries(const HugeVector<std::int32_t>& entry_of_file, std::size_t begin,
                                 std::size_t end) {
  // The records are separate blocks and the facts land at scattered places: both are asked for a
  // few files ahead, so that their loads overlap with the summing of the current record.
  constexpr std::size_t kAhead = 4;
  for (std::size_t i = begin; i < end; ++i) {
    if (i + kAhead < end) {
      const std::int32_t ahead = entry_of_file[i + kAhead];
      if (ahead >= 0) {
        __builtin_prefetch(facts_.data() + ahead, 1);
        const CompactRecord* next = sets_.fingerprints[i + kAhead].get();
        for (std::size_t byte = 0; byte < sizeof(CompactRecord); byte += 64) {
          __builtin_prefetch(reinterpret_cast<const char*>(next) + byte);
        }
      }
    }
    const std::int32_t k = entry_of_file[i];
    if (k < 0) continue;
    const CompactRecord& record = *sets_.fingerprints[i];
    CompactEntry& facts = facts_[k];
    facts.file_size = record.FileSize;
    facts.height = record.Height;
    facts.width = record.Width;
    facts.record = &record;
    facts.means = PackMeans(record.MeanBlue, record.MeanGreen, record.MeanRed);
    if (sets_.files[i].Tag() == kTagScanned) facts.means |= kScanned;
    if (CellsFitInByte(record)) {
      facts.means |= kByteCells;
      facts.summary = SummariseGrid(record);
      scan_screens_[k] = ScreenOf(record, &facts.summary);
    } else {
      scan_screens_[k] = ScreenOf(record, nullptr);
    }
  }
}

std::uint32_t PositionSearch::ScreenOf(const CompactRecord& record, const GridSummary* summary) {
  const std::uint32_t size_hash = (static_cast<std::uint32_t>(record.FileSize) * 0x9E3779B1u ^
                                   static_cast<std::uint32_t>(record.Height) * 0x85EBCA77u ^
                                   static_cast<std::uint32_t>(record.Width) * 0xC2B2AE3Du) >>
                                  24;
  if (summary == nullptr) return MakeScreen(kNoBalance, kNoBalance, size_hash);
  const GridBalances balances = BalancesOf(*summary);
  static_assert(2 * kMaxBalance / kBalanceUnit < kNoBalance,
                "balances in units stay below kNoBalance");
  return MakeScreen(static_cast<std::uint32_t>((balances.left_right + kMaxBalance) / kBalanceUnit),
                    static_cast<std::uint32_t>((balances.top_bottom + kMaxBalance) / kBalanceUnit),
                    size_hash);
}

PositionSearch::ThreadState PositionSearch::NewThreadState() const {
  const std::vector<std::int32_t>& offsets = index_.offsets();
  return {.cursors = std::vector<std::int32_t>(offsets.begin(), offsets.end() - 1),
          .lists = {},
          .visit = {},
          .window_ends = {},
          .candidates = {},
          .undecided = {},
          .matches = {}};
}

void PositionSearch::WindowEnds(std::int32_t begin, std::int32_t end,
                                std::vector<std::int32_t>& ends) const {
  // The ratios ascend, so the positions after q with a ratio below its bound form one run; a
  // bound that compares false with everything (NaN) gives an empty window, as the walk would.
  // Where the bound has not fallen since the previous position, the window cannot end before
  // the previous one did: the search gallops on from there, and mostly stops at once.
  const auto below = [this](std::int32_t i, double bound) { return order_[i].ratio < bound; };
  const auto size = static_cast<std::int32_t>(order_.size());
  ends.clear();
  double previous_bound = 0;
  std::int32_t previous_end = -1;
  for (std::int32_t q = begin; q < end; ++q) {
    const double bound = AspectBound(order_[q].ratio, hwmlp_);
    std::int32_t low = q + 1;  // the end lies in low..high
    std::int32_t high = size;
    if (previous_end >= 0 && bound >= previous_bound) {
      low = std::max(low, previous_end);
      high = low;
      if (low < size && below(low, bound)) {
        std::int32_t last_below = low;
        for (std::int64_t step = 1;; step *= 2) {
          const std::int64_t probe = last_below + step;
          if (probe >= size || !below(static_cast<std::int32_t>(probe), bound)) {
            high = static_cast<std::int32_t>(std::min<std::int64_t>(probe, size));
            break;
          }
          last_below = static_cast<std::int32_t>(probe);
        }
        low = last_below + 1;
      }
    }
    const auto found =
        std::partition_point(order_.begin() + low, order_.begin() + high,
                             [bound](const AspectEntry& entry) { return entry.ratio < bound; });
    previous_end = static_cast<std::int32_t>(found - order_.begin());
    previous_bound = bound;
    ends.push_back(previous_end);
  }
}

// IsSimilarPair for a candidate whose mean distance is already known to be within Difference,
// on the compact copy. The test has no side effects, so its steps may be taken in any order
// that gives the same answer: the records are tested first, and only where they say no does
// the equal-size shortcut, which needs the files' bytes, come into play. Equal sizes mean equal
// ratios, so such a pair never fails the aspect step. Comparable records have a positive size,
// so the aspect step cannot fail.
PositionSearch::Verdict PositionSearch::FirstVerdict(std::int32_t a, std::int32_t b) const {
  const CompactEntry& fa = facts_[a];
  const CompactEntry& fb = facts_[b];
  if ((fa.means & fb.means & kScanned) != 0) return Verdict::kDifferent;
  if ((fa.means & fb.means & kByteCells) != 0 &&
      SummaryDistance(fa.summary, fb.summary) > grid_limit_) {
    return SameSizes(a, b) ? Verdict::kBytesDecide : Verdict::kDifferent;
  }
  // Equal ratios (Wa x Hb = Wb x Ha) make the extended quotient Wa x Hb / Ha exactly Wb, so the
  // deviation is exactly 0 and passes: the common case of one camera format, decided without
  // the extended-precision divisions.
  if (static_cast<std::int64_t>(fa.width) * fb.height !=
          static_cast<std::int64_t>(fb.width) * fa.height &&
      AspectDeviation(fa.width, fa.height, fb.width, fb.height) > kAspectTolerance) {
    return Verdict::kDifferent;
  }
  return Verdict::kCellsDecide;
}

bool PositionSearch::SameSizes(std::int32_t a, std::int32_t b) const {
  const CompactEntry& fa = facts_[a];
  const CompactEntry& fb = facts_[b];
  return fa.file_size == fb.file_size && fa.height == fb.height && fa.width == fb.width;
}

bool PositionSearch::CellsWithin(std::int32_t a, std::int32_t b) const {
  const CompactEntry& fa = facts_[a];
  const CompactEntry& fb = facts_[b];
  if (fa.packed >= 0 && fb.packed >= 0) {
    return PackedCellsWithin(
        packed_.data() + static_cast<std::size_t>(fa.packed) * kPackedGridBytes,
        packed_.data() + static_cast<std::size_t>(fb.packed) * kPackedGridBytes, grid_limit_);
  }
  return (fa.means & fb.means & kByteCells) != 0
             ? ByteCellsWithin(*fa.record, *fb.record, grid_limit_)
             : GridDistance(*fa.record, *fb.record) <= grid_limit_;
}

void PositionSearch::ExamineBlock(std::int32_t begin, std::int32_t end, ThreadState& state,
                                  std::vector<PairEntry>& pairs,
                                  std::vector<std::size_t>& unsure) const {
  // Positions next to each other in the aspect order have unrelated means, so visiting them in
  // order would fetch a new part of the index for every list. Visited by the cell of their
  // means instead, the positions of one block share lists while those are still in the cache;
  // their pairs are put back in position order at the end.
  // The window ends are found first, in position order, each from the one before.
  WindowEnds(begin, end, state.window_ends);
  // The index holds each cell's files in position order, so the block's entries in index order
  // are its positions by cell, and reading what the scan needs of them goes forward in memory.
  state.visit.clear();
  for (std::int32_t q = begin; q < end; ++q) state.visit.push_back(entry_of_[q]);
  std::sort(state.visit.begin(), state.visit.end());
  state.matches.clear();
  for (const std::int32_t current : state.visit) Examine(current, begin, state);
  // The walk tests each position's candidates by red mean, then file index; the test has no
  // side effects, so the order only matters for the pairs it accepts.
  std::sort(state.matches.begin(), state.matches.end());
  for (const Match& match : state.matches) {
    if (match.unsure) unsure.push_back(pairs.size());
    pairs.push_back({.first = order_[match.position].file, .second = match.file});
  }
}

void PositionSearch::Examine(std::int32_t current, std::int32_t block_begin,
                             ThreadState& state) const {
  const std::int32_t q = scan_positions_[current];
  const std::int32_t window_end = state.window_ends[q - block_begin];
  if (window_end == q + 1) return;
  const std::uint32_t means = scan_means_[current] & kMeanBits;
  const bool current_scanned = (scan_means_[current] & kScanned) != 0;
  const ListScanQuery query{.after = q,
                            .before = window_end,
                            .means = means,
                            .difference = difference_,
                            .screen = scan_screens_[current],
                            .balance_limit = balance_limit_};
  const ListScanArrays arrays{.positions = scan_positions_.data(),
                              .means = scan_means_.data(),
                              .screens = scan_screens_.data()};
  const std::vector<std::int32_t>& offsets = index_.offsets();
  std::vector<std::int32_t>& cursors = state.cursors;

  // Two files from the scanned folders never pair, so a scanned current file skips their lists.
  // The lists, and then the candidates' facts, lie far apart in memory: each stage first asks
  // for everything it will read, so that the loads overlap instead of waiting for each in turn.
  std::vector<std::int32_t>& lists = state.lists;
  lists.clear();
  index_.ForEachNearList(means, !current_scanned, [&](std::int32_t list) {
    lists.push_back(list);
    __builtin_prefetch(arrays.positions + cursors[list]);
    __builtin_prefetch(arrays.means + cursors[list]);
    __builtin_prefetch(arrays.screens + cursors[list]);
  });
  std::size_t count = 0;
  for (const std::int32_t list : lists) {
    const std::int32_t list_end = offsets[list + 1];
    // The cursor only ever moves to the block's first position, which ascends from block to
    // block; inside the block, the scan passes over the few entries up to q.
    std::int32_t k = cursors[list];
    while (k < list_end && arrays.positions[k] < block_begin) ++k;
    cursors[list] = k;
    const std::size_t room = count + static_cast<std::size_t>(list_end - k) + 4;
    if (state.candidates.size() < room)
      state.candidates.resize(std::max(state.candidates.size() * 2, room));
    count = ScanList(arrays, k, list_end, query, state.candidates.data(), count);
  }
  const std::span<const std::int32_t> candidates(state.candidates.data(), count);
  for (const std::int32_t k : candidates) {
    // A CompactEntry may straddle two cache lines; the record pointer is at its end.
    __builtin_prefetch(facts_.data() + k);
    __builtin_prefetch(&facts_[k].record);
  }

  const auto accept = [&](std::int32_t k, bool unsure) {
    state.matches.push_back({.position = q,
                             .red = MeanOf(scan_means_[k], 2),
                             .file = order_[scan_positions_[k]].file,
                             .unsure = unsure});
  };
  // The few candidates the compact copy leaves open are tested on their cells once all of them
  // are known, their first cells asked for in the meantime.
  state.undecided.clear();
  for (const std::int32_t k : candidates) {
    switch (FirstVerdict(current, k)) {
      case Verdict::kDifferent: break;
      case Verdict::kBytesDecide: accept(k, true); break;
      case Verdict::kCellsDecide:
        state.undecided.push_back(k);
        __builtin_prefetch(facts_[k].record->Cells.Bytes());
        break;
    }
  }
  for (const std::int32_t k : state.undecided) {
    if (CellsWithin(current, k)) {
      accept(k, false);
    } else if (SameSizes(current, k)) {
      accept(k, true);
    }
  }
}

}  // namespace duovex
