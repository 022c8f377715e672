#pragma once
// Changes of the result list (WorkingSets::rows), each reported to the observer, so a list on
// screen never drifts from the one the engine works on.

#include <string>

#include "core/run_observer.h"
#include "core/working_sets.h"

namespace duovex {

void ClearResultRows(RunObserver& observer, WorkingSets& sets);
// Adds a row without a report: the caller reports the filled list once (RowsChange::kReset).
void AddResultRow(WorkingSets& sets, std::string text);
// Removes pair `row` of the pair list together with its row.
void RemovePairRow(RunObserver& observer, WorkingSets& sets, int row);
void SelectResultRow(RunObserver& observer, WorkingSets& sets, int row);

}  // namespace duovex
