#pragma once
// The window's decision buttons on the result list: "Not a duplicate" and "Keep all" on rows or
// on groups, and their undo. Each press adds its decisions, saves Data/Decisions, and takes the
// rows the decisions now cover out of the list (reported to the observer like a removal's).

#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "decisions/decision.h"

namespace duovex {

// "Not a duplicate": one decision for each row's pair. "Keep all": one decision over all files
// of each group a row lies in, since a group kept in part would open again at once (its other
// pairs touch the decided files). Returns how many rows left the list (every row the new
// decisions cover, not only those named). Rows outside the list are ignored. Throws Error when
// a file cannot be read or a "Not a duplicate" pair holds the same bytes; nothing is decided
// then.
int DecideOnRows(Application& app, DecisionKind kind, const std::vector<int>& rows);
// The same on groups, numbered as FoldIntoGroups numbers them; "Not a duplicate" on a group
// says all its files are different pictures.
int DecideOnGroups(Application& app, DecisionKind kind, const std::vector<int>& groups);

// Takes back the last press of this process: forgets its decisions, saves, and appends the rows
// it took out to the end of the list. False when there is nothing to take back.
bool UndoLastDecision(Application& app);

// Ctrl+Z's choice between the two undos: true when the newest action still to take back is a
// decision press of this process, false when it is a removal (or there is neither). Removals
// and presses are undone in one order, the most recent first.
bool LastActionIsDecision(const Application& app);

// The "Show decided pairs" switch: on, the pairs the decisions hid come back at the end of the
// list, marked; off, every marked pair leaves it again. Also the next runs follow it.
void ShowDecidedPairs(Application& app, bool show);

// The Options page's list: forget one decision, or all; saved at once. Pairs they hid come back
// at the next run. False when no decision has that id.
bool ForgetDecisionNow(Application& app, std::int64_t id);
std::size_t ForgetAllDecisionsNow(Application& app);

}  // namespace duovex
