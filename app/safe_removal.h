#pragma once
// What the application adds to a removal: its journal in Data/, its protected folders and the
// user's trash; and the undo of removals, for the Results page's "Undo" and `duovex-cli undo`.

#include <string>

#include "app/application.h"
#include "removal/removal.h"
#include "removal/undo.h"

namespace duovex {

// The removal journal of a home (the folder holding Data/, with its trailing separator).
std::string RemovalJournalPath(const std::string& home);
std::string RemovalJournalPath(const Application& app);

RemovalSetup RemovalSetupOf(const Application& app);
// Names each file an automatic removal left for another machine's copy in the operations log,
// after its summary, where the window's user finds them.
void LogRemoteHolds(Status& status, const RemoteHolds& holds);
// Where removal plans for other machines' files are written: Data/Plans.
std::string RemovalPlanFolder(const Application& app);

// Restores the files of the last removal action (all: of every action still restorable). The
// files come back to their folders; the database kept their records, so it is not touched.
// Throws IoError when the journal cannot be read.
UndoOutcome UndoRemovalsOf(const Application& app, bool all);

}  // namespace duovex
