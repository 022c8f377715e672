#include "results/result_rows_view.h"

#include <utility>

namespace duovex {

void ClearResultRows(Toolkit& toolkit, WorkingSets& sets) {
  sets.rows.Clear();
  toolkit.ListClear();
}

void AddResultRow(Toolkit& toolkit, WorkingSets& sets, std::string text) {
  toolkit.ListAdd(text);
  sets.rows.Add(std::move(text));
}

void RemovePairRow(Toolkit& toolkit, WorkingSets& sets, int row) {
  if (row < 0) return;
  if (static_cast<std::size_t>(row) < sets.pairs.size()) sets.pairs.erase(sets.pairs.begin() + row);
  if (row < sets.rows.Count()) {
    sets.rows.Remove(row);
    toolkit.ListDelete(row);
  }
}

void SelectResultRow(Toolkit& toolkit, WorkingSets& sets, int row) {
  sets.rows.Select(row);
  toolkit.ListSelect(sets.rows.Selected());
}

}  // namespace duovex
