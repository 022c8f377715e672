#pragma once
// Changes of the result list (WorkingSets::rows), each reported to the observer, so a list on
// screen never drifts from the one the engine works on.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "core/working_sets.h"

namespace duovex {

void ClearResultRows(RunObserver& observer, WorkingSets& sets);
// Adds a row without a report: the caller reports the filled list once (RowsChange::kReset).
void AddResultRow(WorkingSets& sets, std::string text);
// Removes pair `row` of the pair list together with its row.
void RemovePairRow(RunObserver& observer, WorkingSets& sets, int row);
void SelectResultRow(RunObserver& observer, WorkingSets& sets, int row);
// The list becomes `pairs` (each already best first), reported once (RowsChange::kReset); the
// pair that was selected stays selected where it is still listed, else the first row is, and
// the observer is told to show it.
void ReplaceListedPairs(RunObserver& observer, WorkingSets& sets, std::vector<PairEntry> pairs);

// The files of a bulk removal leave the list in batches: the rows of every file removed since
// the last flush go in one pass over the list, reported once (RowsChange::kCompacted), so a
// list on screen is laid out once per batch rather than once per file. The pairs are set aside
// (WorkingSets::removed_pairs) as one removal per file would: each with the first of its files
// to go, a file's pairs in list order.
class LeavingRows {
 public:
  LeavingRows(RunObserver& observer, WorkingSets& sets);

  // `file` is gone: its rows leave at the next Flush.
  void Add(std::int32_t file);
  // Removed since the last flush (its rows are still listed).
  bool Gone(std::int32_t file) const;
  bool Empty() const { return batch_.empty(); }
  int Files() const { return static_cast<int>(batch_.size()); }
  // The rows of the files added leave. Each index in `follow` (a row of the list before) becomes
  // the place of that row after, or, when it left, of the next row that stayed.
  void Flush(std::initializer_list<int*> follow = {});

 private:
  RunObserver& observer_;
  WorkingSets& sets_;
  std::vector<int> order_;  // per file of the list: its place in the batch, -1 when none
  std::vector<std::int32_t> batch_;
};

// When a bulk removal flushes its batch: after a tenth of a second, and never more than a fifth
// of the time on the flushes themselves (a list of millions takes longer to compact).
class BatchClock {
 public:
  using Clock = std::chrono::steady_clock;
  BatchClock() : start_(Clock::now()) {}
  bool Due() const { return Clock::now() - start_ >= interval_; }
  // Times `flush` and starts the next batch.
  template <typename Flush>
  void Run(Flush&& flush) {
    const Clock::time_point before = Clock::now();
    flush();
    start_ = Clock::now();
    interval_ = std::max<Clock::duration>(kLeast, 4 * (start_ - before));
  }

 private:
  static constexpr Clock::duration kLeast = std::chrono::milliseconds(100);
  Clock::time_point start_;
  Clock::duration interval_ = kLeast;
};

}  // namespace duovex
