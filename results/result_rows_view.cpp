/*
 * Changes the row list and tells the observer, except when rows are added one by one.
 */
#include "results/result_rows_view.h"

#include <utility>

namespace duovex {

void ClearResultRows(RunObserver& observer, WorkingSets& sets) {
  sets.rows.Clear();
  observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
}

void AddResultRow(WorkingSets& sets, std::string text) { sets.rows.Add(std::move(text)); }

void RemovePairRow(RunObserver& observer, WorkingSets& sets, int row) {
  if (row < 0) return;
  // Pair and row share one index, so both go together. Each list has its own bounds check, so a
  // row missing from one is still removed from the other.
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

}  // namespace duovex
