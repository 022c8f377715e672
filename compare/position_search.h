#pragma once
// The compare phase's search over a compact copy of the run: the files in aspect order with
// what the pair test reads first (sizes, means, tag, a coarse summary of the grid), the index
// over the means, and beside each index entry a screen that rules out most candidates while
// the index is scanned; the cells themselves are read from the records for the few candidates
// the summary does not rule out. Examining a position finds the same pairs, in the same order, as
// walking its whole aspect window and testing every file within Difference by IsSimilarPair; it
// touches only the index lists near the current file's means and never the observer, so positions
// can be examined on several threads at once.

#include <cstdint>
#include <vector>

#include "compare/byte_grid.h"
#include "compare/list_scan.h"
#include "compare/mean_index.h"
#include "compare/ratio_order.h"
#include "core/parallel_work.h"
#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

// When the files of a crowded index cell get a packed copy of their grids: in such a cell
// most pairs are candidates, and where their grids are alike too (the summary rules out few
// of them) the grid test decides them, on a packed copy a quarter the size of the records'
// cells. Elsewhere the summary decides nearly every candidate and the copy would not pay for
// its memory.
struct GridPackingRule {
  std::int32_t crowded_cell_files = 1024;  // a cell with at least this many files is crowded
  double alike_share = 0.25;  // of sampled pairs of the cell that the summary leaves to the grids
};

class PositionSearch {
 public:
  // An accepted candidate; ordered as the pairs must come out.
  struct Match {
    std::int32_t position = 0;  // of the current file
    std::int32_t red = 0;       // the candidate's red mean
    std::int32_t file = 0;      // the candidate
    // Accepted only if the two files hold the same bytes: equal sizes, but the cells differ.
    bool unsure = false;
    auto operator<=>(const Match&) const = default;
  };
  // One thread's working state: where it has got to in each index list, and scratch space.
  // Blocks examined with one state must come in ascending order.
  struct ThreadState {
    std::vector<std::int32_t> cursors;
    std::vector<std::int32_t> lists;        // near the current file's means
    std::vector<std::int32_t> visit;        // the block's index entries
    std::vector<std::int32_t> window_ends;  // by position in the block
    std::vector<std::int32_t> candidates;   // scratch, only its first entries in use
    std::vector<std::int32_t> undecided;    // candidates whose cells decide
    std::vector<Match> matches;
  };

  // Takes the comparable files of sets (see IsComparableRecord) in aspect order. Needs
  // settings.Difference >= 0. Copies the records on up to threads threads.
  PositionSearch(const WorkingSets& sets, const Settings& settings, int threads,
                 const GridPackingRule& packing = {});
  // The same on work's threads.
  PositionSearch(const WorkingSets& sets, const Settings& settings, ParallelWork& work,
                 const GridPackingRule& packing = {});

  std::int32_t position_count() const { return static_cast<std::int32_t>(order_.size()); }
  ThreadState NewThreadState() const;

  // Appends the pairs of positions begin..end - 1 to pairs: (current file, candidate) by
  // position, then by the candidate's red mean, then by file index. The pairs of files with
  // equal sizes whose records alone would not make them similar are appended too, and their
  // indexes in pairs appended to unsure: each holds only if the two files' bytes are equal,
  // which the caller decides (reading files has no place on the search's threads).
  void ExamineBlock(std::int32_t begin, std::int32_t end, ThreadState& state,
                    std::vector<PairEntry>& pairs, std::vector<std::size_t>& unsure) const;

 private:
  struct CompactEntry {
    std::int32_t file_size = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::uint32_t means = 0;   // PackMeans, with the flags below in byte 3
    GridSummary summary{};     // set with kByteCells
    std::int32_t packed = -1;  // the packed grid's slot in packed_, or -1 for none
    // The record itself, so that the cells are one load away rather than three (the aspect
    // order, the fingerprint list, the record).
    const CompactRecord* record = nullptr;
  };
  enum class Verdict { kDifferent, kBytesDecide, kCellsDecide };
  static constexpr std::uint32_t kScanned = 1u << 24;
  static constexpr std::uint32_t kByteCells = 1u << 25;  // CellsFitInByte
  static constexpr std::uint32_t kMeanBits = 0xFFFFFF;
  // Beside each entry the scan reads a screen (see MakeScreen) that rules out most of the
  // candidates the means leave, without reading their facts: the two balances of the summary
  // never differ by more than the summary distance, hence the grid distance, so balances more
  // than Difference x 100 apart rule a pair out, unless the sizes are equal. Balances are counted
  // in units of kBalanceUnit, so that both fit in 12 bits.
  static constexpr std::int32_t kBalanceUnit = 32;
  static std::uint32_t ScreenOf(const CompactRecord& record, const GridSummary* summary);

  void Build(const Settings& settings, ParallelWork& work, const GridPackingRule& packing);
  // Fills facts_ from files begin..end; entry_of_file[i] is -1 for a file left out.
  void CopyEntries(const HugeVector<std::int32_t>& entry_of_file, std::size_t begin,
                   std::size_t end);
  // Packs the grids of the files in and around the crowded cells whose grids are alike.
  void PackCrowdedCells(const GridPackingRule& packing);
  // Whether at least share of sampled pairs among entries begin..end - 1 pass the summary.
  bool GridsAlike(std::int32_t begin, std::int32_t end, double share) const;
  // Where the aspect windows of positions begin..end - 1 end, in ends.
  void WindowEnds(std::int32_t begin, std::int32_t end, std::vector<std::int32_t>& ends) const;
  // Adds the accepted candidates of the file at index entry current to state.matches.
  void Examine(std::int32_t current, std::int32_t block_begin, ThreadState& state) const;
  // The pair test of entries a and b of the index as far as the compact copy takes it; for
  // kCellsDecide, CellsWithin finishes it, and where the cells say no, files of equal sizes are
  // left to their bytes.
  Verdict FirstVerdict(std::int32_t a, std::int32_t b) const;
  bool CellsWithin(std::int32_t a, std::int32_t b) const;
  bool SameSizes(std::int32_t a, std::int32_t b) const;

  const WorkingSets& sets_;
  std::int32_t difference_ = 0;
  std::int64_t grid_limit_ = 0;  // Difference x 100
  double hwmlp_ = 0;
  HugeVector<AspectEntry> order_;
  MeanIndex index_;
  // The entries are kept in the order of the index entries, not of the positions: the candidates of
  // one position then lie in a few ascending runs of memory.
  HugeVector<CompactEntry> facts_;
  // kPackedGridBytes per slot; the slots follow the index order, so the candidates of a
  // crowded cell are read as one stream.
  HugeVector<std::uint8_t> packed_;
  HugeVector<std::int32_t> entry_of_;  // by position
  // What the scan of a list reads of each entry, in index order, an array per field so that
  // ScanList reads four entries of a field at once; each carries kScanPadding more.
  HugeVector<std::int32_t> scan_positions_;
  HugeVector<std::uint32_t> scan_means_;    // PackMeans, and kScanned
  HugeVector<std::uint32_t> scan_screens_;  // ScreenOf
  std::uint32_t balance_limit_ = 0;         // in kBalanceUnit
};

}  // namespace duovex
