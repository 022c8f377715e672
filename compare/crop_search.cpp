/*
 * Sorts the comparable files by the proportions of their sides, looks for each one's crop partners
 * among the files after it, and appends the accepted pairs to the list. CropPass builds that order
 * and an index by channel means on construction; afterwards its state is only read, so the workers
 * of FindCropPairs share it, each with its own scratch. A candidate has to pass the proportion
 * window, the feature and mean tests and the known-pair lookup before MatchCrop runs. TestCropPair
 * applies the same gates to a single pair, without the index or the lookup.
 */
#include "compare/crop_search.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/crop_match.h"
#include "compare/mean_index.h"
#include "compare/tolerant_match.h"
#include "core/huge_page_allocator.h"

namespace duovex {
namespace {

// Positions per block of work; the calling thread also checks for a stop and lets the front
// end process messages once per block.
constexpr std::int32_t kPositionsPerBlock = 256;

// CropMeansMatch lets two means through only when the higher one plus 50 is at most 1.25
// times the lower one plus 50 (a share of 0.2 and a slack of 10 give exactly that), that is
// when their logs differ by at most 0.2231; the cells are a little wider, so a file's partners
// all lie in the (at most) 27 cells around its own.
constexpr double kCellWidth = 0.23;
constexpr double kMeanOffset = 50;
// Eight cells cover the whole range: a mean of 255 gives ln(305 / 50) / 0.23 = 7.86, so cell 7,
// and a mean of 0 gives cell 0.
constexpr std::int32_t kCellsPerAxis = 8;

std::int32_t AxisCell(float mean) {
  // A NaN mean fails the comparison and counts as 0, so the cast below gets a finite value.
  const double clamped = mean > 0 ? std::min<double>(mean, 255) : 0;
  const double cell =
      std::floor((std::log(clamped + kMeanOffset) - std::log(kMeanOffset)) / kCellWidth);
  return std::clamp(static_cast<std::int32_t>(cell), 0, kCellsPerAxis - 1);
}

// The smaller index goes into the upper half, so (7, 3) and (3, 7) give the same key and a pair is
// recognised whichever file comes first.
std::uint64_t PairKey(std::int32_t a, std::int32_t b) {
  const auto low = static_cast<std::uint32_t>(std::min(a, b));
  const auto high = static_cast<std::uint32_t>(std::max(a, b));
  return std::uint64_t{low} << 32 | high;
}

// What the scan of a list reads of a file.
struct ScanEntry {
  std::int32_t position = 0;
  std::uint32_t features = 0;
  std::array<float, 3> means{};
  float contrast = 0;
};

// A match as a worker stores it: position is a place in the proportion order, which FileAt turns
// into a file index, while file already is one.
struct Found {
  std::int32_t position;
  std::int32_t file;
  std::uint8_t flags;
};

class CropPass {
 public:
  CropPass(const WorkingSets& sets, const Settings& settings, ParallelWork& work,
           const std::unordered_set<std::uint64_t>& known);

  std::int32_t position_count() const { return static_cast<std::int32_t>(order_.size()); }
  std::int32_t FileAt(std::int32_t position) const { return order_[position].file; }

  // Held by the caller, one per worker, so the buffer's capacity is reused from position to
  // position and Examine can stay const.
  struct Scratch {
    std::vector<std::int32_t> candidates;
  };
  void Examine(std::int32_t begin, std::int32_t end, Scratch& scratch,
               std::vector<Found>& found) const;

 private:
  struct Entry {
    double long_over_short = 1;
    std::int32_t file = 0;
  };
  // Dereferences the record unchecked: only files that passed IsComparableRecord in the
  // constructor get into order_, and the callers take their files from there.
  CropSide SideOf(std::int32_t file) const {
    return CropSideOf(*sets_.TolerantRecordOf(static_cast<std::size_t>(file)),
                      OrientationOf(sets_, file));
  }
  void ExaminePosition(std::int32_t q, Scratch& scratch, std::vector<Found>& found) const;

  const WorkingSets& sets_;
  const std::unordered_set<std::uint64_t>& known_;
  TolerantLimits limits_;
  std::vector<Entry> order_;
  std::vector<bool> scanned_;  // by position
  HugeVector<ScanEntry> by_position_;
  // List l (a cell of means, then scanned or not) is entries_[offsets_[l] .. offsets_[l + 1]),
  // in position order.
  std::vector<std::int32_t> offsets_;
  HugeVector<ScanEntry> entries_;
};

// Cells 4, 2 and 1 give (4 * 8 + 2) * 8 + 1 = 273. ExaminePosition numbers the neighbouring cells
// by the same formula, so the two have to change together.
std::int32_t CellOf(const std::array<float, 3>& means) {
  return (AxisCell(means[0]) * kCellsPerAxis + AxisCell(means[1])) * kCellsPerAxis +
         AxisCell(means[2]);
}

CropPass::CropPass(const WorkingSets& sets, const Settings& settings, ParallelWork& work,
                   const std::unordered_set<std::uint64_t>& known)
    : sets_(sets), known_(known), limits_(TolerantLimitsOf(settings)) {
  const std::size_t files = std::min(sets.fingerprints.size(), sets.files.size());
  std::vector<TolerantView> facts(files);
  std::vector<bool> comparable(files);
  work.ForEachPart(files, 1024, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (!IsComparableRecord(sets.TolerantRecordOf(i))) continue;
      comparable[i] = true;
      facts[i] =
          FactsOf(*sets.TolerantRecordOf(i), OrientationOf(sets, static_cast<std::int32_t>(i)));
    }
  });
  for (std::size_t i = 0; i < files; ++i) {
    if (!comparable[i]) continue;
    order_.push_back(
        {.long_over_short = LongOverShort(facts[i].ratio), .file = static_cast<std::int32_t>(i)});
  }
  // Ties are broken by file index, so equal proportions still give one fixed order.
  std::sort(order_.begin(), order_.end(), [](const Entry& x, const Entry& y) {
    return x.long_over_short != y.long_over_short ? x.long_over_short < y.long_over_short
                                                  : x.file < y.file;
  });
  const std::size_t n = order_.size();
  constexpr std::int32_t kLists = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis * 2;
  scanned_.resize(n);
  by_position_.resize(n);
  std::vector<std::int32_t> list_of(n);
  offsets_.assign(kLists + 1, 0);
  for (std::size_t q = 0; q < n; ++q) {
    const TolerantView& view = facts[order_[q].file];
    scanned_[q] = sets.files[order_[q].file].Tag() == kTagScanned;
    by_position_[q] = {.position = static_cast<std::int32_t>(q),
                       .features = view.features,
                       .means = view.means,
                       .contrast = view.contrast};
    // Even lists hold the files not tagged as scanned, odd ones the scanned files: cell 273 owns
    // lists 546 and 547.
    list_of[q] = CellOf(view.means) * 2 + (scanned_[q] ? 1 : 0);
    // Counts go one slot to the right, so that the running sum below turns them into starts: lists
    // of 2, 0 and 3 entries give offsets 0, 2, 2, 5.
    ++offsets_[list_of[q] + 1];
  }
  for (std::int32_t l = 0; l < kLists; ++l) offsets_[l + 1] += offsets_[l];
  entries_.resize(n);
  std::vector<std::int32_t> next(offsets_.begin(), offsets_.end() - 1);
  // Filling in ascending position leaves each list sorted by position, which the binary search and
  // the early end in ExaminePosition rely on.
  for (std::size_t q = 0; q < n; ++q) entries_[next[list_of[q]]++] = by_position_[q];
}

void CropPass::Examine(std::int32_t begin, std::int32_t end, Scratch& scratch,
                       std::vector<Found>& found) const {
  for (std::int32_t q = begin; q < end; ++q) ExaminePosition(q, scratch, found);
}

void CropPass::ExaminePosition(std::int32_t q, Scratch& scratch, std::vector<Found>& found) const {
  // The factor 1 + 1e-9 absorbs rounding at the edge; from proportions of 1.2 the window reaches
  // to 1.5.
  const double bound = order_[q].long_over_short * kCropRatioTolerance * (1 + 1e-9);
  // Searching only from q + 1 means that a pair is met once, from its file with the lower
  // position.
  const auto window_end = static_cast<std::int32_t>(
      std::partition_point(order_.begin() + q + 1, order_.end(),
                           [bound](const Entry& entry) { return entry.long_over_short <= bound; }) -
      order_.begin());
  if (window_end == q + 1) return;
  const ScanEntry& own = by_position_[q];
  const std::int32_t a = order_[q].file;
  std::vector<std::int32_t>& candidates = scratch.candidates;
  candidates.clear();
  const auto low = [](std::int32_t c) { return c > 0 ? c - 1 : 0; };
  const auto high = [](std::int32_t c) { return c < kCellsPerAxis - 1 ? c + 1 : c; };
  const std::int32_t blue = AxisCell(own.means[0]);
  const std::int32_t green = AxisCell(own.means[1]);
  const std::int32_t red = AxisCell(own.means[2]);
  // Walks the part of one list that lies after q and before window_end, with the cheap comparisons
  // first and the hash lookup last.
  const auto scan = [&](std::int32_t list) {
    const auto list_begin = entries_.begin() + offsets_[list];
    const auto list_end = entries_.begin() + offsets_[list + 1];
    auto k = std::upper_bound(list_begin, list_end, q,
                              [](std::int32_t p, const ScanEntry& e) { return p < e.position; });
    for (; k != list_end && k->position < window_end; ++k) {
      if (PackedMeanDistance(k->features, own.features) <= kCropFeatureTolerance &&
          CropMeansMatch(own.means, own.contrast, k->means, k->contrast) &&
          !known_.contains(PairKey(a, order_[k->position].file))) {
        candidates.push_back(k->position);
      }
    }
  };
  for (std::int32_t b = low(blue); b <= high(blue); ++b) {
    for (std::int32_t g = low(green); g <= high(green); ++g) {
      for (std::int32_t r = low(red); r <= high(red); ++r) {
        const std::int32_t cell = (b * kCellsPerAxis + g) * kCellsPerAxis + r;
        scan(cell * 2);
        // Two scanned files are not paired with each other, so a scanned file skips the scanned
        // lists altogether.
        if (!scanned_[q]) scan(cell * 2 + 1);
      }
    }
  }
  if (candidates.empty()) return;
  // Candidates arrive cell by cell; sorting them by file index gives the result order that the
  // header promises.
  std::sort(candidates.begin(), candidates.end(),
            [&](std::int32_t x, std::int32_t y) { return order_[x].file < order_[y].file; });
  const CropSide own_side = SideOf(a);
  for (const std::int32_t position : candidates) {
    const std::int32_t b = order_[position].file;
    const std::uint32_t flags = MatchCrop(own_side, SideOf(b), limits_);
    if (flags != 0)
      found.push_back({.position = q, .file = b, .flags = static_cast<std::uint8_t>(flags & 0xFF)});
  }
}

}  // namespace

std::uint32_t TestCropPair(const WorkingSets& sets, const Settings& settings, std::int32_t a,
                           std::int32_t b) {
  if (sets.files[a].Tag() == kTagScanned && sets.files[b].Tag() == kTagScanned) return 0;
  if (!IsComparableRecord(sets.TolerantRecordOf(static_cast<std::size_t>(a))) ||
      !IsComparableRecord(sets.TolerantRecordOf(static_cast<std::size_t>(b))))
    return 0;
  // The pass's window and its index, as plain tests, before the costly sides are made.
  const TolerantView fa =
      FactsOf(*sets.TolerantRecordOf(static_cast<std::size_t>(a)), OrientationOf(sets, a));
  const TolerantView fb =
      FactsOf(*sets.TolerantRecordOf(static_cast<std::size_t>(b)), OrientationOf(sets, b));
  const double low = std::min(LongOverShort(fa.ratio), LongOverShort(fb.ratio));
  const double high = std::max(LongOverShort(fa.ratio), LongOverShort(fb.ratio));
  // Proportions of 1.2 and 1.5 pass (1.2 * 1.25 = 1.5), 1.2 and 1.6 do not.
  if (!(high <= low * kCropRatioTolerance * (1 + 1e-9))) return 0;
  if (PackedMeanDistance(fa.features, fb.features) > kCropFeatureTolerance ||
      !CropMeansMatch(fa.means, fa.contrast, fb.means, fb.contrast)) {
    return 0;
  }
  return MatchCrop(
      CropSideOf(*sets.TolerantRecordOf(static_cast<std::size_t>(a)), OrientationOf(sets, a)),
      CropSideOf(*sets.TolerantRecordOf(static_cast<std::size_t>(b)), OrientationOf(sets, b)),
      TolerantLimitsOf(settings));
}

void FindCropPairs(Status& status, WorkingSets& sets, const Settings& settings,
                   ParallelWork& work) {
  std::unordered_set<std::uint64_t> known;
  for (const PairEntry& pair : sets.pairs) known.insert(PairKey(pair.first, pair.second));
  const CropPass pass(sets, settings, work, known);
  const std::int32_t positions = pass.position_count();
  // Rounded up: 600 positions make 3 blocks, the last one holding 88, and no positions make no
  // blocks.
  const std::size_t block_count =
      static_cast<std::size_t>((positions + kPositionsPerBlock - 1) / kPositionsPerBlock);
  std::vector<CropPass::Scratch> scratch(OrderedBlocks::WorkersFor(work, block_count));
  std::vector<std::vector<Found>> block_found(block_count);
  // Declared after pass, scratch and block_found, so it is destroyed before them, also when a stop
  // throws out of the loop below. Each block writes to its own list, so the workers need no lock
  // for their results.
  OrderedBlocks blocks(work, block_count, [&](std::size_t block, std::size_t worker) {
    const auto begin = static_cast<std::int32_t>(block) * kPositionsPerBlock;
    pass.Examine(begin, std::min(begin + kPositionsPerBlock, positions), scratch[worker],
                 block_found[block]);
  });
  std::vector<PairEntry> added;
  const auto pump = [&status] { status.ProcessMessages(); };
  for (std::size_t block = 0; block < block_count; ++block) {
    status.ThrowIfCancelled();
    status.ProcessMessages();
    blocks.WaitFor(block, pump);
    for (const Found& pair : block_found[block])
      added.push_back(
          {.first = pass.FileAt(pair.position), .second = pair.file, .tolerance = pair.flags});
    // Swapping with an empty vector gives the memory back at once; clear would keep the capacity.
    std::vector<Found>().swap(block_found[block]);
  }
  // Appended in one go at the end, so a stop during the loop leaves the list as it was.
  sets.pairs.insert(sets.pairs.end(), added.begin(), added.end());
}

}  // namespace duovex
