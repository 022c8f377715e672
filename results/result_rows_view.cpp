/*
 * Keeps the pair list and the rows shown for it in step, and tells the observer after each change.
 * Single rows are removed at once, whereas LeavingRows collects removed files through Add and
 * takes all their rows out in one Flush. Until that Flush the pairs of a collected file are still
 * listed, so callers can ask Gone about it.
 */
#include "results/result_rows_view.h"

#include <algorithm>
#include <utility>

#include "results/result_list.h"

namespace duovex {

void ClearResultRows(RunObserver& observer, WorkingSets& sets) {
  sets.rows.Clear();
  observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
}

void AddResultRow(WorkingSets& sets, std::string text) { sets.rows.Add(std::move(text)); }

void RemovePairRow(RunObserver& observer, WorkingSets& sets, int row) {
  if (row < 0) return;
  // Each list is bounded by its own length, so a row present in only one of them is still removed
  // there.
  if (static_cast<std::size_t>(row) < sets.pairs.size()) sets.pairs.erase(sets.pairs.begin() + row);
  if (row < sets.rows.Count()) {
    sets.rows.Remove(row);
    observer.RowsChanged(sets.rows, RowsChange::kRemoved, row);
  }
}

void SelectResultRow(RunObserver& observer, WorkingSets& sets, int row) {
  sets.rows.Select(row);
  observer.RowsChanged(sets.rows, RowsChange::kSelected, sets.rows.Selected());
}

void ReplaceListedPairs(RunObserver& observer, WorkingSets& sets, std::vector<PairEntry> pairs) {
  const PairEntry* selected = sets.PairAt(sets.rows.Selected());
  const bool had = selected != nullptr;
  // A copy, because the pointer leads into the vector that the next assignment replaces.
  const PairEntry was = had ? *selected : PairEntry{};
  sets.pairs = std::move(pairs);
  sets.rows.Clear();
  int select = sets.pairs.empty() ? -1 : 0;
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    const PairEntry& pair = sets.pairs[k];
    // A select of 0 also means that no match has been found yet; once the old pair turns up at,
    // say, row 7, later pairs are no longer compared.
    if (had && select == 0 && pair == was) select = static_cast<int>(k);
    AddResultRow(sets, ResultLine(sets, pair));
  }
  observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
  SelectResultRow(observer, sets, select);
  observer.PairToShow(sets.rows.Selected());
}

LeavingRows::LeavingRows(RunObserver& observer, WorkingSets& sets)
    : observer_(observer), sets_(sets), order_(sets.files.size(), -1) {}

void LeavingRows::Add(std::int32_t file) {
  // A file added twice keeps its first place, which decides the order in which its pairs are set
  // aside.
  if (file < 0 || static_cast<std::size_t>(file) >= order_.size() || Gone(file)) return;
  order_[static_cast<std::size_t>(file)] = static_cast<int>(batch_.size());
  batch_.push_back(file);
}

bool LeavingRows::Gone(std::int32_t file) const {
  return file >= 0 && static_cast<std::size_t>(file) < order_.size() &&
         order_[static_cast<std::size_t>(file)] >= 0;
}

void LeavingRows::Flush(std::initializer_list<int*> follow) {
  if (batch_.empty()) return;
  const auto order_of = [&](std::int32_t file) {
    return Gone(file) ? order_[static_cast<std::size_t>(file)] : -1;
  };
  std::vector<PairEntry>& pairs = sets_.pairs;
  // Only rows that have a pair leave, as RemovePairRow removes both together.
  const std::size_t listed = std::min(pairs.size(), static_cast<std::size_t>(sets_.rows.Count()));
  // Pairs from `listed` onwards have no row and stay, even when one of their files is gone.
  std::vector<bool> leaving(listed, false);
  std::vector<std::pair<int, PairEntry>> aside;  // (place of the file it goes with, pair)
  std::vector<int> left_before(follow.size(), 0);
  std::size_t kept = 0;
  for (std::size_t row = 0; row < pairs.size(); ++row) {
    const PairEntry pair = pairs[row];
    const int first = order_of(pair.first);
    const int second = order_of(pair.second);
    if (row < listed && (first >= 0 || second >= 0)) {
      leaving[row] = true;
      // With both files gone, the one added earlier takes the pair: places 2 and 0 give 0.
      const int with = first < 0 ? second : second < 0 ? first : std::min(first, second);
      aside.emplace_back(with, pair);
      std::size_t k = 0;
      for (int* index : follow) {
        // Counts the leaving rows above each followed index, in old positions. If rows 1 and 5
        // leave, index 5 becomes 4, where old row 6 now stands.
        if (*index > static_cast<int>(row)) ++left_before[k];
        ++k;
      }
      continue;
    }
    // Compacts in place: `kept` never passes `row`, so no unread pair is overwritten.
    pairs[kept++] = pair;
  }
  pairs.resize(kept);
  sets_.rows.RemoveRows(leaving);
  // Orders by removal, while stability keeps the pairs of one file in list order.
  std::stable_sort(aside.begin(), aside.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : aside) sets_.removed_pairs.push_back(entry.second);
  std::size_t k = 0;
  for (int* index : follow) {
    // Shifted only after the pass, since the comparisons above need the old positions; a negative
    // index stays as it is.
    if (*index >= 0) *index -= left_before[k];
    ++k;
  }
  // Resets just the slots this batch used, so the cost follows the batch and not the whole file
  // list.
  for (std::int32_t file : batch_) order_[static_cast<std::size_t>(file)] = -1;
  batch_.clear();
  observer_.RowsChanged(sets_.rows, RowsChange::kCompacted, -1);
}

}  // namespace duovex
