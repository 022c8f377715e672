#pragma once
// Changes of the result list (WorkingSets::rows), each mirrored on the toolkit's list box, so
// the list on screen never drifts from the one the engine works on.

#include <string>

#include "core/toolkit.h"
#include "core/working_sets.h"

namespace duovex {

void ClearResultRows(Toolkit& toolkit, WorkingSets& sets);
void AddResultRow(Toolkit& toolkit, WorkingSets& sets, std::string text);
// Removes pair `row` of the pair list together with its row.
void RemovePairRow(Toolkit& toolkit, WorkingSets& sets, int row);
void SelectResultRow(Toolkit& toolkit, WorkingSets& sets, int row);

}  // namespace duovex
